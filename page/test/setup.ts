import '@testing-library/jest-dom/vitest';
import { cleanup } from '@testing-library/react';
import { afterEach } from 'vitest';

// Without test globals Testing Library cannot unmount rendered trees by itself.
afterEach(() => {
  cleanup();
});

// jsdom lays nothing out, so no element has a box, and a focus trap would take every control for
// hidden. Here an element in the document has one box unless it, or a parent, is display: none.
// (The test server's files run without a document.)
function displayed(element: Element): boolean {
  for (let node: Element | null = element; node; node = node.parentElement) {
    if (getComputedStyle(node).display === 'none') return false;
  }
  return element.isConnected;
}
if (typeof Element !== 'undefined') {
  Element.prototype.getClientRects = function getClientRects(this: Element): DOMRectList {
    const boxes = displayed(this) ? [new DOMRect()] : [];
    return Object.assign(boxes, { item: (index: number) => boxes[index] ?? null });
  };
}
