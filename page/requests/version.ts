// The program's version: package.json holds it, and the native build reads it from there too.
import { version } from '../../package.json';

export const APP_VERSION: string = version;
