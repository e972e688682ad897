import { describe, expect, it, vi } from 'vitest';
import type { ContextMenuItem } from '../components/ContextMenu';
import type { RowRecord } from '../components/displayList';
import {
  openQueryCompositionsRow,
  openQueryEhrRow,
  queryCompositionsRowMenu,
  queryEhrRowMenu,
} from './queryRowMenus';
import { fakeLinks, type FakeLinks } from '../test/fakeLinks';

const EHR = '7d44b88c-4199-4bad-97dc-d78268e01398';
const UID = '8849182c-82ad-4088-a07f-48ead4180515';

/** Every call made by the links and the copy, by name. */
function calls(links: FakeLinks, others: Record<string, ReturnType<typeof vi.fn>>) {
  const all: Record<string, unknown[][]> = {};
  for (const [name, fn] of Object.entries({ ...links, ...others }))
    if (fn.mock.calls.length > 0) all[name] = fn.mock.calls;
  return all;
}

function choose(items: ContextMenuItem[], label: string) {
  const item = items.find((i) => i.label === label);
  if (!item) throw new Error(`no item ${label}`);
  item.onSelect();
}

const disabledLabels = (items: ContextMenuItem[]) =>
  items.filter((i) => i.disabled === true).map((i) => i.label);

describe('Query EHR row menu', () => {
  const full: RowRecord = {
    ehr_id: EHR,
    external_ref_id: '9999-1111',
    external_ref_scheme: 'id_scheme',
    namespace: 'patients',
    time_created: '2024-01-01T08:00:00.000Z',
  };

  it('lists its entries in order, all enabled for a full row', () => {
    const items = queryEhrRowMenu(full, fakeLinks(), vi.fn());
    expect(items.map((i) => i.label)).toEqual([
      'Copy EHR id',
      'Get EHR by id',
      'Get EHR_STATUS by id',
      'Get VERSIONED_EHR_STATUS by id',
      'Get EHR by subject id and namespace',
      'View Compositions',
    ]);
    expect(disabledLabels(items)).toEqual([]);
  });

  it.each([
    ['Copy EHR id', { copy: [[EHR, 'EHR id']] }],
    ['Get EHR by id', { onGetEhr: [[EHR]] }],
    ['Get EHR_STATUS by id', { onGetEhrStatus: [[EHR]] }],
    ['Get VERSIONED_EHR_STATUS by id', { onGetVersionedEhrStatus: [[EHR]] }],
    ['Get EHR by subject id and namespace', { onGetEhrBySubject: [['9999-1111', 'patients']] }],
    ['View Compositions', { onViewCompositions: [[EHR]] }],
  ])('%s', (label, expected) => {
    const links = fakeLinks();
    const copy = vi.fn();
    choose(queryEhrRowMenu(full, links, copy), label);
    expect(calls(links, { copy })).toEqual(expected);
  });

  it.each([
    [
      'no ehr_id (null)',
      { ...full, ehr_id: null },
      [
        'Copy EHR id',
        'Get EHR_STATUS by id',
        'Get VERSIONED_EHR_STATUS by id',
        'View Compositions',
      ],
    ],
    ['no subject', { ehr_id: EHR, namespace: 'patients' }, ['Get EHR by subject id and namespace']],
    ['no namespace', { ...full, namespace: '' }, ['Get EHR by subject id and namespace']],
  ])('disables by the missing cells: %s', (_case, row, disabled) => {
    expect(disabledLabels(queryEhrRowMenu(row, fakeLinks(), vi.fn()))).toEqual(disabled);
  });

  it('opens the EHR on double-click, also with an empty id', () => {
    const links = fakeLinks();
    openQueryEhrRow(full, links);
    openQueryEhrRow({}, links);
    expect(links.onGetEhr.mock.calls).toEqual([[EHR], ['']]);
  });
});

describe('Query Compositions row menu', () => {
  const row = (uid: unknown, more: RowRecord = {}): RowRecord => ({
    composition_uid: uid,
    template_id: 'vintrel.vital_signs.v1',
    ehr_id: EHR,
    ...more,
  });
  const later = row(`${UID}::cdr.example.org::3`);

  function menu(record: RowRecord) {
    const links = fakeLinks();
    const copy = vi.fn();
    const filterByEhrId = vi.fn();
    const filterByTemplateId = vi.fn();
    const items = queryCompositionsRowMenu(record, links, copy, {
      filterByEhrId,
      filterByTemplateId,
    });
    return { items, links, others: { copy, filterByEhrId, filterByTemplateId } };
  }

  it('lists its entries in order', () => {
    expect(menu(later).items.map((i) => i.label)).toEqual([
      'Copy composition uid',
      'Get Composition',
      'Update Composition',
      'View Revision History',
      'Get EHR',
      'Add ehr_id to filter',
      'Add template_id to filter',
    ]);
  });

  it.each([
    ['Copy composition uid', { copy: [[`${UID}::cdr.example.org::3`, 'Composition uid']] }],
    ['Get Composition', { onGetComposition: [[EHR, `${UID}::cdr.example.org::3`]] }],
    ['Update Composition', { onUpdateComposition: [[EHR, UID]] }],
    ['View Revision History', { onGetVersionedCompositionRevisionHistory: [[EHR, UID]] }],
    ['Get EHR', { onGetEhr: [[EHR]] }],
    ['Add ehr_id to filter', { filterByEhrId: [[EHR]] }],
    ['Add template_id to filter', { filterByTemplateId: [['vintrel.vital_signs.v1']] }],
  ])('%s', (label, expected) => {
    const { items, links, others } = menu(later);
    choose(items, label);
    expect(calls(links, others)).toEqual(expected);
  });

  it.each([
    ['a later version', later, []],
    ['version 2', row(`${UID}::sys::2`), []],
    ['a first version', row(`${UID}::sys::1`), ['View Revision History']],
    ['a uid without "::"', row(UID), ['View Revision History']],
    ['a version that is no number', row(`${UID}::sys::x`), ['View Revision History']],
    [
      'no uid',
      row(null),
      ['Copy composition uid', 'Get Composition', 'Update Composition', 'View Revision History'],
    ],
    [
      'no ehr_id',
      row(`${UID}::sys::3`, { ehr_id: '' }),
      [
        'Get Composition',
        'Update Composition',
        'View Revision History',
        'Get EHR',
        'Add ehr_id to filter',
      ],
    ],
    [
      'no template_id',
      row(`${UID}::sys::3`, { template_id: undefined }),
      ['Add template_id to filter'],
    ],
  ])('disables by the row: %s', (_case, record, disabled) => {
    expect(disabledLabels(menu(record).items)).toEqual(disabled);
  });

  it('opens the whole uid on double-click only when the row names both ids', () => {
    const links = fakeLinks();
    openQueryCompositionsRow(later, links);
    openQueryCompositionsRow(row(''), links);
    openQueryCompositionsRow(row(UID, { ehr_id: null }), links);
    expect(links.onGetComposition.mock.calls).toEqual([[EHR, `${UID}::cdr.example.org::3`]]);
  });
});
