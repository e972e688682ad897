import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { ResultCard } from './ResultCard';

describe('ResultCard', () => {
  it.each([
    ['a title', { title: 'Document' }, ['Document']],
    ['no title and no actions', {}, []],
  ])('with %s shows that head line only', (_name, props, headings) => {
    render(
      <ResultCard {...props}>
        <p>body</p>
      </ResultCard>,
    );
    expect(screen.queryAllByRole('heading').map((h) => h.textContent)).toEqual(headings);
    expect(screen.getByText('body')).toBeInTheDocument();
  });
});
