// The stored theme flag: plain text "dark" or "light" under "theme".
const THEME_KEY = 'theme';

export function readDarkMode(): boolean {
  return localStorage.getItem(THEME_KEY) === 'dark';
}

export function writeDarkMode(dark: boolean): void {
  localStorage.setItem(THEME_KEY, dark ? 'dark' : 'light');
}

/** The style sheet's dark colours apply below an element carrying the class "dark". */
export function applyTheme(dark: boolean): void {
  document.documentElement.classList.toggle('dark', dark);
  document.documentElement.style.colorScheme = dark ? 'dark' : 'light';
}
