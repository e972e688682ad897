import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeNavLinks } from './links';
import { mergeNavParams } from './navParams';
import { renderView } from './views';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

describe('EHR views in the router', () => {
  it.each([
    ['get-ehr-by-id', { initialEhrId: 'e1' }, `${API}/ehr/e1`],
    [
      'get-ehr-by-subject',
      { initialSubjectId: 's', initialSubjectNamespace: 'ns' },
      `${API}/ehr?subject_id=s&subject_namespace=ns`,
    ],
  ] as const)('%s runs at once from its navigation parameters', async (id, values, url) => {
    host.reply(200, '{"ehr_id":{"value":"resolved"}}');
    const navigate = vi.fn();
    const params = mergeNavParams({}, id, values);
    render(renderView(id, { params, adminMode: false, links: makeNavLinks(navigate) }));
    await screen.findByText('200');
    expect(host.requests().map((r) => r.url)).toEqual([url]);
    await userEvent.click(screen.getByRole('button', { name: 'Get EHR_STATUS' }));
    expect(navigate).toHaveBeenCalledWith('get-ehr-status-at-time', { initialEhrId: 'resolved' });
  });

  it.each(['create-ehr', 'create-ehr-with-id'] as const)('%s shows its form', (id) => {
    render(renderView(id, { params: {}, adminMode: false, links: makeNavLinks(vi.fn()) }));
    expect(screen.getByRole('button', { name: 'Create' })).toBeInTheDocument();
  });
});
