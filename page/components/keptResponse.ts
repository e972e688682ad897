// What the response panel says and offers for a body the host kept aside as too large to show.

/** The most the host hands the page in a reply (its reply bound). */
export const REPLY_BOUND_BYTES = 64 * 1024 * 1024;

const MIB = 1024 * 1024;

/** "N MB" as the host writes sizes in its failure lines: mebibytes, rounded up. */
export function megabytes(bytes: number): string {
  return `${Math.ceil(bytes / MIB)} MB`;
}

export function keptResponseLine(bytes: number): string {
  return (
    `The response is too large to show here (${megabytes(bytes)}, more than the ` +
    `${megabytes(REPLY_BOUND_BYTES)} this program shows). Save it to a file to read it.`
  );
}

export interface KeptResponseTarget {
  fileName: string;
  filterName: string;
  extensions: string[];
}

const KINDS = [
  { pattern: /json/i, extension: 'json', filterName: 'JSON' },
  { pattern: /xml/i, extension: 'xml', filterName: 'XML' },
] as const;

/**
 * The save dialog's proposal: the view's download name when it has one, else "response" with the
 * extension of the reply's Content-Type (JSON, XML, else text).
 */
export function keptResponseTarget(
  contentType: string,
  downloadFileName?: string,
): KeptResponseTarget {
  const named = downloadFileName?.match(/\.([A-Za-z0-9]+)$/);
  if (downloadFileName && named) {
    const extension = named[1]!.toLowerCase();
    const kind = KINDS.find((k) => k.extension === extension);
    return {
      fileName: downloadFileName,
      filterName: kind?.filterName ?? extension.toUpperCase(),
      extensions: [extension],
    };
  }
  const kind = KINDS.find((k) => k.pattern.test(contentType));
  const extension = kind?.extension ?? 'txt';
  return {
    fileName: downloadFileName || `response.${extension}`,
    filterName: kind?.filterName ?? 'Text',
    extensions: [extension],
  };
}
