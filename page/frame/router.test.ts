import { describe, expect, it } from 'vitest';
import { makeNavLinks } from './links';
import type { NavId } from './navigation';
import {
  BACK_STACK_LIMIT,
  INITIAL_ROUTER_STATE,
  goBackFrom,
  navigateTo,
  type RouterState,
} from './router';

const DISTINCT: NavId[] = [
  'query-ehr',
  'get-ehr-by-id',
  'settings',
  'list-templates',
  'aql-explorer',
];

describe('router', () => {
  it('keeps the 20 most recent previous views and empties after 20 steps back', () => {
    let state: RouterState = INITIAL_ROUTER_STATE;
    const visited: NavId[] = [state.current];
    for (let i = 0; i < 25; i += 1) {
      const id = DISTINCT[i % DISTINCT.length] as NavId;
      state = navigateTo(state, id);
      visited.push(id);
    }
    expect(state.backStack).toEqual(visited.slice(-1 - BACK_STACK_LIMIT, -1));
    for (let i = 0; i < BACK_STACK_LIMIT; i += 1) state = goBackFrom(state);
    expect(state.backStack).toEqual([]);
    expect(goBackFrom(state)).toBe(state);
  });

  it('adds no back entry when the current view is selected again', () => {
    const state = navigateTo(INITIAL_ROUTER_STATE, 'settings');
    expect(navigateTo(state, 'settings')).toBe(state);
  });

  it('merges the values of each view, never removing one, also without a change of view', () => {
    let state = navigateTo(INITIAL_ROUTER_STATE, 'get-ehr-by-id', { initialEhrId: 'e1' });
    state = navigateTo(state, 'get-ehr-by-subject', {
      initialSubjectId: 's1',
      initialSubjectNamespace: 'n1',
    });
    state = navigateTo(state, 'get-ehr-by-subject', {
      initialSubjectId: 's2',
      initialSubjectNamespace: undefined,
    });
    expect(state.params).toEqual({
      'get-ehr-by-id': { initialEhrId: 'e1' },
      'get-ehr-by-subject': { initialSubjectId: 's2', initialSubjectNamespace: 'n1' },
    });
    expect(state.backStack).toEqual(['dashboard', 'get-ehr-by-id']);
  });

  it('goes back without touching the parameters and with no way forward', () => {
    let state = navigateTo(INITIAL_ROUTER_STATE, 'query-ehr');
    state = navigateTo(state, 'get-ehr-by-id', { initialEhrId: 'x' });
    state = navigateTo(state, 'settings');
    state = goBackFrom(goBackFrom(state));
    expect(state).toEqual({
      current: 'query-ehr',
      backStack: ['dashboard'],
      params: { 'get-ehr-by-id': { initialEhrId: 'x' } },
    });
  });

  it('links hand their target the values it opens with', () => {
    const calls: unknown[] = [];
    const links = makeNavLinks((id, params) => calls.push([id, params]));
    links.onGetEhrBySubject('s', 'ns');
    links.onGetVersionedCompositionVersionById('e', 'c', 'v');
    links.onDeleteQuery('q', '1.0.0');
    expect(calls).toEqual([
      ['get-ehr-by-subject', { initialSubjectId: 's', initialSubjectNamespace: 'ns' }],
      [
        'get-versioned-composition-version-by-id',
        {
          initialEhrId: 'e',
          initialCompositionUid: 'c',
          initialVersionUid: 'v',
        },
      ],
      ['delete-query', { initialQueryName: 'q', initialVersion: '1.0.0' }],
    ]);
  });
});
