import type { ComponentProps } from 'react';

export type ButtonVariant = 'primary' | 'secondary' | 'subtle' | 'danger';
export type ButtonSize = 'md' | 'sm';

export type ButtonProps = ComponentProps<'button'> & {
  variant?: ButtonVariant;
  size?: ButtonSize;
};

const BASE =
  'inline-flex items-center justify-center border cursor-pointer transition-colors duration-150 ' +
  'disabled:cursor-not-allowed disabled:opacity-60';

const VARIANT_CLASSES: Record<ButtonVariant, string> = {
  primary: 'border-transparent bg-blue-600 text-white shadow-sm hover:bg-blue-700',
  secondary:
    'border-gray-300 bg-white text-gray-800 shadow-sm hover:bg-gray-100 ' +
    'dark:border-gray-600 dark:bg-gray-800 dark:text-gray-200 dark:hover:bg-gray-700',
  subtle:
    'border-gray-300 bg-white text-gray-500 shadow-sm hover:bg-gray-100 ' +
    'dark:border-gray-600 dark:bg-gray-800 dark:text-gray-300 dark:hover:bg-gray-700',
  danger: 'border-transparent bg-red-600 text-white shadow-sm hover:bg-red-700',
};

const SIZE_CLASSES: Record<ButtonSize, string> = {
  md: 'gap-2 rounded-lg px-4 py-2 font-medium',
  sm: 'gap-1.5 rounded-md px-2 py-1 text-xs font-medium',
};

const DEFAULT_SIZE: Record<ButtonVariant, ButtonSize> = {
  primary: 'md',
  secondary: 'md',
  subtle: 'sm',
  danger: 'md',
};

export function buttonClasses(variant: ButtonVariant, size: ButtonSize): string {
  // Secondary text is a step smaller than the other variants at the md size.
  const secondaryText = variant === 'secondary' && size === 'md' ? ' text-sm' : '';
  return `${BASE} ${VARIANT_CLASSES[variant]} ${SIZE_CLASSES[size]}${secondaryText}`;
}

/** A native button that never submits its form unless its caller asks for type "submit". */
export function Button({
  variant = 'primary',
  size,
  type = 'button',
  className,
  ...rest
}: ButtonProps) {
  const classes = buttonClasses(variant, size ?? DEFAULT_SIZE[variant]);
  return (
    <button type={type} className={className ? `${classes} ${className}` : classes} {...rest} />
  );
}
