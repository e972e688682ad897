import { describe, expect, it, vi } from 'vitest';
import type { ContextMenuItem } from '../components/ContextMenu';
import { formatAql } from '../components/formatters';
import { storedQueryRowMenu } from './storedQueryRowMenu';
import { queryTextLookup } from './storedQueryText';
import { templateRowMenu } from './templateRowMenu';

const shape = (items: ContextMenuItem[]) => items.map((i) => [i.label, !!i.disabled]);

describe('templateRowMenu', () => {
  it.each([
    [{ template_id: 'vital.v1', concept: 'Vital' }, 'vital.v1'],
    [{ concept: 'no id' }, ''],
    [{ template_id: null }, ''],
  ])('offers every entry for %j and passes %j', (row, id) => {
    const actions = { copy: vi.fn(), onViewTemplate: vi.fn(), onViewExampleComposition: vi.fn() };
    const items = templateRowMenu(row, actions);
    expect(shape(items)).toEqual([
      ['Copy template id', false],
      ['View template', false],
      ['Example composition', false],
    ]);
    for (const item of items) item.onSelect();
    expect(actions.copy).toHaveBeenCalledWith(id, 'Template id');
    expect(actions.onViewTemplate).toHaveBeenCalledWith(id);
    expect(actions.onViewExampleComposition).toHaveBeenCalledWith(id);
  });
});

describe('storedQueryRowMenu', () => {
  const Q = 'select e/ehr_id/value from EHR e';
  const lookup = queryTextLookup(
    JSON.stringify([
      { name: 'org.x::q', version: '1.0.0', q: Q },
      { name: 'org.x::noq', version: '1.0.0' },
    ]),
  );
  const actions = () => ({
    copy: vi.fn(),
    onViewQuery: vi.fn(),
    onExecuteQuery: vi.fn(),
    onDeleteQuery: vi.fn(),
  });

  it.each([
    [
      false,
      [
        ['Copy query name', false],
        ['View query', false],
        ['Execute query', false],
      ],
    ],
    [
      true,
      [
        ['Copy query name', false],
        ['View query', false],
        ['Execute query', false],
        ['Delete query', false],
      ],
    ],
  ])('with admin mode %s shows %j', (adminMode, expected) => {
    expect(
      shape(
        storedQueryRowMenu({ name: 'org.x::q', version: '1.0.0' }, lookup, adminMode, actions()),
      ),
    ).toEqual(expected);
  });

  it('leads on with the row pair and the formatted query text', () => {
    const links = actions();
    const items = storedQueryRowMenu({ name: 'org.x::q', version: '1.0.0' }, lookup, true, links);
    for (const item of items) item.onSelect();
    expect(links.copy).toHaveBeenCalledWith('org.x::q', 'Query name');
    expect(links.onViewQuery).toHaveBeenCalledWith('org.x::q', '1.0.0');
    expect(links.onExecuteQuery).toHaveBeenCalledWith(formatAql(Q));
    expect(links.onDeleteQuery).toHaveBeenCalledWith('org.x::q', '1.0.0');
  });

  it.each([
    [
      'a row whose text the list lacks',
      { name: 'org.x::noq', version: '1.0.0' },
      [false, false, true, false],
    ],
    ['a row without version', { name: 'org.x::q', version: null }, [false, true, true, true]],
    ['a row without name', { version: '1.0.0' }, [true, true, true, true]],
  ])('disables what %s cannot do', (_case, row, disabled) => {
    const links = actions();
    const items = storedQueryRowMenu(row, lookup, true, links);
    expect(items.map((i) => !!i.disabled)).toEqual(disabled);
    for (const item of items) if (item.disabled) item.onSelect();
    expect(links.onViewQuery).not.toHaveBeenCalled();
    expect(links.onExecuteQuery).not.toHaveBeenCalled();
    expect(links.onDeleteQuery).not.toHaveBeenCalled();
  });
});
