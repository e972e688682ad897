// The version shown in the footer; it must equal the program's own version (CMakeLists.txt, package.json).
export const APP_VERSION = '1.3.1';
