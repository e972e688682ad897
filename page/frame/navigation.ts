// The fixed catalogue of everything the sidebar offers, and the index the frame looks titles up in.
import {
  ExternalLink,
  Info,
  LayoutDashboard,
  RotateCcwClock,
  SearchCode,
  Settings,
  type LucideIcon,
} from 'lucide-react';

export const NAV_IDS = [
  'dashboard',
  'aql-explorer',
  'request-history',
  'about',
  'query-ehr',
  'get-ehr-by-id',
  'create-ehr-with-id',
  'get-ehr-by-subject',
  'create-ehr',
  'delete-ehr-by-id',
  'get-ehr-status-by-version-id',
  'get-ehr-status-at-time',
  'update-ehr-status',
  'get-versioned-ehr-status',
  'get-versioned-ehr-status-revision-history',
  'get-versioned-ehr-status-version-at-time',
  'get-versioned-ehr-status-version-by-id',
  'query-compositions',
  'get-composition-at-time',
  'update-composition',
  'create-composition',
  'delete-composition',
  'get-versioned-composition',
  'get-versioned-composition-version-at-time',
  'get-versioned-composition-version-by-id',
  'get-versioned-composition-revision-history',
  'list-templates',
  'upload-template',
  'get-template',
  'example-composition',
  'list-stored-queries',
  'store-query',
  'store-query-version',
  'get-stored-query-at-version',
  'delete-query',
  'docs',
  'mostrand-api-reference',
  'mostrand-help',
  'settings',
] as const;

export type NavId = (typeof NAV_IDS)[number];

export type HttpMethod = 'GET' | 'PUT' | 'POST' | 'DELETE';

export interface NavItem {
  id: NavId;
  label: string;
  icon?: LucideIcon;
  method?: HttpMethod;
  tag?: string;
  adminOnly?: boolean;
  externalUrl?: string;
}

export interface NavGroup {
  label: string;
  collapsible?: boolean;
  separatorBefore?: boolean;
  items: readonly NavItem[];
}

export interface NavIndexEntry {
  groupLabel?: string;
  itemLabel: string;
  itemId: NavId;
}

export const OPENEHR_DOCS_URL = 'https://specifications.openehr.org/releases/ITS-REST/latest';
export const SERVER_API_REFERENCE_URL = 'https://docs.mostrand.example/openehr-rest-api';
export const SERVER_HELP_URL = 'https://community.mostrand.example/tags/mostrand';

export const NAV_GROUPS: readonly NavGroup[] = [
  {
    label: 'Main Menu',
    collapsible: false,
    items: [
      { id: 'dashboard', label: 'Dashboard', icon: LayoutDashboard },
      { id: 'aql-explorer', label: 'AQL Explorer', icon: SearchCode },
      { id: 'request-history', label: 'Request History', icon: RotateCcwClock },
      { id: 'about', label: 'About', icon: Info },
    ],
  },
  {
    label: 'EHR',
    separatorBefore: true,
    items: [
      { id: 'query-ehr', label: 'Query EHR', tag: 'QUERY' },
      { id: 'get-ehr-by-id', label: 'Get EHR by id', method: 'GET' },
      { id: 'create-ehr-with-id', label: 'Create EHR with id', method: 'PUT' },
      { id: 'get-ehr-by-subject', label: 'Get EHR by subject id and namespace', method: 'GET' },
      { id: 'create-ehr', label: 'Create EHR', method: 'POST' },
      { id: 'delete-ehr-by-id', label: 'Delete EHR by id', method: 'DELETE', adminOnly: true },
    ],
  },
  {
    label: 'EHR_STATUS',
    items: [
      { id: 'get-ehr-status-by-version-id', label: 'Get EHR_STATUS by version id', method: 'GET' },
      { id: 'get-ehr-status-at-time', label: 'Get EHR_STATUS at time', method: 'GET' },
      { id: 'update-ehr-status', label: 'Update EHR_STATUS', method: 'PUT' },
    ],
  },
  {
    label: 'VERSIONED_EHR_STATUS',
    items: [
      { id: 'get-versioned-ehr-status', label: 'Get versioned EHR_STATUS', method: 'GET' },
      {
        id: 'get-versioned-ehr-status-revision-history',
        label: 'Get versioned EHR_STATUS revision history',
        method: 'GET',
      },
      {
        id: 'get-versioned-ehr-status-version-at-time',
        label: 'Get versioned EHR_STATUS version at time',
        method: 'GET',
      },
      {
        id: 'get-versioned-ehr-status-version-by-id',
        label: 'Get versioned EHR_STATUS version by id',
        method: 'GET',
      },
    ],
  },
  {
    label: 'COMPOSITION',
    items: [
      { id: 'query-compositions', label: 'Query Compositions', tag: 'QUERY' },
      { id: 'get-composition-at-time', label: 'Get composition at time', method: 'GET' },
      { id: 'update-composition', label: 'Update composition', method: 'PUT' },
      { id: 'create-composition', label: 'Create composition', method: 'POST' },
      { id: 'delete-composition', label: 'Delete composition', method: 'DELETE', adminOnly: true },
    ],
  },
  {
    label: 'VERSIONED_COMPOSITION',
    items: [
      { id: 'get-versioned-composition', label: 'Get versioned composition', method: 'GET' },
      {
        id: 'get-versioned-composition-version-at-time',
        label: 'Get versioned composition version at time',
        method: 'GET',
      },
      {
        id: 'get-versioned-composition-version-by-id',
        label: 'Get versioned composition version by id',
        method: 'GET',
      },
      {
        id: 'get-versioned-composition-revision-history',
        label: 'Get versioned composition revision history',
        method: 'GET',
      },
    ],
  },
  {
    label: 'ADL 1.4 TEMPLATE',
    items: [
      { id: 'list-templates', label: 'List templates', method: 'GET' },
      { id: 'upload-template', label: 'Upload a template', method: 'POST' },
      { id: 'get-template', label: 'Get template', method: 'GET' },
      { id: 'example-composition', label: 'Create example composition', method: 'GET' },
    ],
  },
  {
    label: 'Stored Query',
    items: [
      { id: 'list-stored-queries', label: 'List stored queries', method: 'GET' },
      { id: 'store-query', label: 'Store a query', method: 'PUT' },
      { id: 'store-query-version', label: 'Store a query version', method: 'PUT' },
      { id: 'get-stored-query-at-version', label: 'Get stored query at version', method: 'GET' },
      { id: 'delete-query', label: 'Delete query', method: 'DELETE', adminOnly: true },
    ],
  },
  {
    label: 'Additional Information',
    collapsible: false,
    separatorBefore: true,
    items: [
      {
        id: 'docs',
        label: 'openEHR Documentation',
        icon: ExternalLink,
        externalUrl: OPENEHR_DOCS_URL,
      },
      {
        id: 'mostrand-api-reference',
        label: 'Mostrand API Reference',
        icon: ExternalLink,
        externalUrl: SERVER_API_REFERENCE_URL,
      },
      {
        id: 'mostrand-help',
        label: 'Mostrand Help',
        icon: ExternalLink,
        externalUrl: SERVER_HELP_URL,
      },
    ],
  },
];

export const NAV_BOTTOM_ITEMS: readonly NavItem[] = [
  { id: 'settings', label: 'Settings', icon: Settings },
];

export function isCollapsible(group: NavGroup): boolean {
  return group.collapsible ?? true;
}

export function buildNavIndex(): ReadonlyMap<NavId, NavIndexEntry> {
  const index = new Map<NavId, NavIndexEntry>();
  for (const group of NAV_GROUPS) {
    for (const item of group.items) {
      index.set(item.id, { groupLabel: group.label, itemLabel: item.label, itemId: item.id });
    }
  }
  for (const item of NAV_BOTTOM_ITEMS) {
    index.set(item.id, { itemLabel: item.label, itemId: item.id });
  }
  return index;
}

export const NAV_INDEX = buildNavIndex();

/** A readable title made from the id alone: "delete-ehr-by-id" gives "Delete ehr by id". */
export function titleFromNavId(id: string): string {
  const spaced = id.replaceAll('-', ' ');
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

/** The header's title: the item's label, or a title made from the id when the index lacks it. */
export function navTitle(id: string): string {
  return NAV_INDEX.get(id as NavId)?.itemLabel ?? titleFromNavId(id);
}
