import { X } from 'lucide-react';
import { openExternalUrl } from '../components/bridge';
import makerLogoUrl from '../assets/brisolt-logo.svg';
import emailIconUrl from '../assets/email.svg';
import { CONTACT_EMAIL, MAKER_NAME, PROFILE_NETWORK_NAME, PROFILE_URL } from './about';
import { PROFILE_ICON_DATA_URL } from './profileIcon';

export interface AboutDialogProps {
  open: boolean;
  onClose: () => void;
}

const LINK_CLASSES =
  'flex cursor-pointer items-center gap-[0.6rem] rounded-md px-2 py-1 text-[1.05rem] text-gray-600 transition-colors hover:text-blue-600 focus-visible:outline-2 focus-visible:outline-blue-500 dark:text-gray-300 dark:hover:text-blue-400';

export function AboutDialog({ open, onClose }: AboutDialogProps) {
  if (!open) return null;
  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/40 p-4"
      onClick={onClose}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="about-dialog-title"
        onClick={(event) => event.stopPropagation()}
        className="relative w-full max-w-[28.8rem] rounded-xl border border-gray-200 bg-white p-[1.8rem] shadow-2xl dark:border-gray-800 dark:bg-gray-900"
      >
        <h2 id="about-dialog-title" className="sr-only">
          About
        </h2>
        <button
          type="button"
          aria-label="Close"
          onClick={onClose}
          className="absolute top-[1.2rem] right-[1.2rem] flex size-7 cursor-pointer items-center justify-center rounded-md text-gray-500 hover:bg-gray-100 hover:text-gray-900 focus-visible:outline-2 focus-visible:outline-blue-500 dark:text-gray-400 dark:hover:bg-gray-800 dark:hover:text-gray-100"
        >
          <X className="size-[1.2rem]" aria-hidden="true" />
        </button>
        <div className="mt-[0.6rem] flex flex-col items-center gap-6">
          <img src={makerLogoUrl} alt={MAKER_NAME} className="h-[3.6rem] w-auto" />
          <button
            type="button"
            className={LINK_CLASSES}
            onClick={() => void openExternalUrl(PROFILE_URL)}
          >
            <img src={PROFILE_ICON_DATA_URL} alt={PROFILE_NETWORK_NAME} className="size-6" />
            {PROFILE_URL}
          </button>
          <button
            type="button"
            className={LINK_CLASSES}
            onClick={() => void openExternalUrl(`mailto:${CONTACT_EMAIL}`)}
          >
            <img src={emailIconUrl} alt="Email" className="size-6" />
            {CONTACT_EMAIL}
          </button>
        </div>
      </div>
    </div>
  );
}
