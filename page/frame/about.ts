// The maker's details shown in the About dialog and the footer.
export const MAKER_NAME = 'Brisolt';
export const MAKER_NOTICE_YEAR = 2026;
export const PROFILE_NETWORK_NAME = 'Profiles';
export const PROFILE_URL = 'https://profiles.example/company/brisolt';
export const CONTACT_EMAIL = 'contact@brisolt.example';
