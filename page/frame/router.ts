// The frame's in-memory navigation state and the pure steps that change it.
import type { NavId } from './navigation';
import { mergeNavParams, type NavParams, type NavValues } from './navParams';

export const BACK_STACK_LIMIT = 20;

export interface RouterState {
  current: NavId;
  backStack: readonly NavId[];
  params: NavParams;
}

export const INITIAL_ROUTER_STATE: RouterState = {
  current: 'dashboard',
  backStack: [],
  params: {},
};

export function navigateTo<Id extends NavId>(
  state: RouterState,
  id: Id,
  values?: NavValues<Id>,
): RouterState {
  const merged = values ? mergeNavParams(state.params, id, values) : state.params;
  if (id === state.current) {
    return merged === state.params ? state : { ...state, params: merged };
  }
  const backStack = [...state.backStack, state.current].slice(-BACK_STACK_LIMIT);
  return { current: id, backStack, params: merged };
}

export function goBackFrom(state: RouterState): RouterState {
  const previous = state.backStack.at(-1);
  if (previous === undefined) return state;
  return { ...state, current: previous, backStack: state.backStack.slice(0, -1) };
}
