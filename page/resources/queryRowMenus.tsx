// What a row of the Query EHR and Query Compositions lists offers: its menu and its double-click.
import {
  ClipboardCopy,
  FilePenLine,
  FileText,
  IdCard,
  ListFilter,
  RotateCcwClock,
  UserSearch,
} from 'lucide-react';
import type { ContextMenuItem } from '../components/ContextMenu';
import type { RowRecord } from '../components/displayList';
import { cellToText } from '../components/tableValues';
import type { NavLinks } from '../views/navLinks';
import { uidObjectPart, versionNumberFromUid } from './compositionUid';

const ICON_SIZE = 14;

/** A cell read by its column alias, as text; missing and null cells are empty. */
export function cellOf(row: RowRecord, alias: string): string {
  return cellToText(row[alias]);
}

type CopyText = (text: string, label: string) => void;

export type QueryEhrLinks = Pick<
  NavLinks,
  | 'onGetEhr'
  | 'onViewCompositions'
  | 'onGetEhrBySubject'
  | 'onGetEhrStatus'
  | 'onGetVersionedEhrStatus'
>;

export function queryEhrRowMenu(
  row: RowRecord,
  links: QueryEhrLinks,
  copy: CopyText,
): ContextMenuItem[] {
  const ehrId = cellOf(row, 'ehr_id');
  const subjectId = cellOf(row, 'external_ref_id');
  const namespace = cellOf(row, 'namespace');
  const noEhrId = ehrId === '';
  return [
    {
      label: 'Copy EHR id',
      icon: <ClipboardCopy size={ICON_SIZE} />,
      disabled: noEhrId,
      onSelect: () => copy(ehrId, 'EHR id'),
    },
    {
      label: 'Get EHR by id',
      icon: <IdCard size={ICON_SIZE} />,
      onSelect: () => links.onGetEhr(ehrId),
    },
    {
      label: 'Get EHR_STATUS by id',
      icon: <IdCard size={ICON_SIZE} />,
      disabled: noEhrId,
      onSelect: () => links.onGetEhrStatus(ehrId),
    },
    {
      label: 'Get VERSIONED_EHR_STATUS by id',
      icon: <IdCard size={ICON_SIZE} />,
      disabled: noEhrId,
      onSelect: () => links.onGetVersionedEhrStatus(ehrId),
    },
    {
      label: 'Get EHR by subject id and namespace',
      icon: <UserSearch size={ICON_SIZE} />,
      disabled: subjectId === '' || namespace === '',
      onSelect: () => links.onGetEhrBySubject(subjectId, namespace),
    },
    {
      label: 'View Compositions',
      icon: <FileText size={ICON_SIZE} />,
      disabled: noEhrId,
      onSelect: () => links.onViewCompositions(ehrId),
    },
  ];
}

/** Opens the row's EHR, also with an empty id (the lookup then opens empty and sends nothing). */
export function openQueryEhrRow(row: RowRecord, links: Pick<NavLinks, 'onGetEhr'>): void {
  links.onGetEhr(cellOf(row, 'ehr_id'));
}

export type QueryCompositionsLinks = Pick<
  NavLinks,
  | 'onGetEhr'
  | 'onGetComposition'
  | 'onUpdateComposition'
  | 'onGetVersionedCompositionRevisionHistory'
>;

export interface QueryCompositionsFilterActions {
  /** Sets the EHR id filter and runs the query with it at once. */
  filterByEhrId: (ehrId: string) => void;
  /** Sets the template id filter and runs the query with it at once. */
  filterByTemplateId: (templateId: string) => void;
}

export function queryCompositionsRowMenu(
  row: RowRecord,
  links: QueryCompositionsLinks,
  copy: CopyText,
  filters: QueryCompositionsFilterActions,
): ContextMenuItem[] {
  const ehrId = cellOf(row, 'ehr_id');
  const uid = cellOf(row, 'composition_uid');
  const templateId = cellOf(row, 'template_id');
  const objectPart = uidObjectPart(uid);
  const notBoth = ehrId === '' || uid === '';
  const version = versionNumberFromUid(uid);
  return [
    {
      label: 'Copy composition uid',
      icon: <ClipboardCopy size={ICON_SIZE} />,
      disabled: uid === '',
      onSelect: () => copy(uid, 'Composition uid'),
    },
    {
      label: 'Get Composition',
      icon: <FileText size={ICON_SIZE} />,
      disabled: notBoth,
      onSelect: () => links.onGetComposition(ehrId, uid),
    },
    {
      label: 'Update Composition',
      icon: <FilePenLine size={ICON_SIZE} />,
      disabled: notBoth,
      onSelect: () => links.onUpdateComposition(ehrId, objectPart),
    },
    {
      label: 'View Revision History',
      icon: <RotateCcwClock size={ICON_SIZE} />,
      // A first version has no history to show.
      disabled: notBoth || version === null || version <= 1,
      onSelect: () => links.onGetVersionedCompositionRevisionHistory(ehrId, objectPart),
    },
    {
      label: 'Get EHR',
      icon: <IdCard size={ICON_SIZE} />,
      disabled: ehrId === '',
      onSelect: () => links.onGetEhr(ehrId),
    },
    {
      label: 'Add ehr_id to filter',
      icon: <ListFilter size={ICON_SIZE} />,
      disabled: ehrId === '',
      onSelect: () => filters.filterByEhrId(ehrId),
    },
    {
      label: 'Add template_id to filter',
      icon: <ListFilter size={ICON_SIZE} />,
      disabled: templateId === '',
      onSelect: () => filters.filterByTemplateId(templateId),
    },
  ];
}

/** Opens the row's composition when it names both the EHR and the composition. */
export function openQueryCompositionsRow(
  row: RowRecord,
  links: Pick<NavLinks, 'onGetComposition'>,
): void {
  const ehrId = cellOf(row, 'ehr_id');
  const uid = cellOf(row, 'composition_uid');
  if (ehrId !== '' && uid !== '') links.onGetComposition(ehrId, uid);
}
