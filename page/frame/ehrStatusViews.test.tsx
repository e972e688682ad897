import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { makeNavLinks } from './links';
import type { NavId } from './navigation';
import { mergeNavParams, type NavValues } from './navParams';
import { renderView } from './views';
import { API, BASIC_ALICE, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import {
  MISSING_EHR_STATUS_MESSAGE,
  MISSING_EHR_STATUS_UID_MESSAGE,
} from '../resources/UpdateEhrStatusView';
import { pinTimeZone } from '../test/timeZone';

pinTimeZone();

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

function show(id: NavId, values: NavValues<NavId> = {}) {
  const params = mergeNavParams({}, id, values);
  return render(renderView(id, { params, adminMode: false, links: makeNavLinks(vi.fn()) }));
}

const urls = () => host.requests().map((r) => r.url);
const submit = (name = 'Submit') => userEvent.click(screen.getByRole('button', { name }));
const tab = (name: string) => screen.getByRole('tab', { name });

describe('Get EHR_STATUS at time', { timeout: 30_000 }, () => {
  it('opened with an EHR id shows the current EHR_STATUS: no query, no "?"', async () => {
    show('get-ehr-status-at-time', { initialEhrId: 'e 1' });
    await screen.findByText('200');
    expect(host.requests()).toEqual([
      {
        method: 'GET',
        url: `${API}/ehr/e%201/ehr_status`,
        headers: { Accept: 'application/json', Authorization: BASIC_ALICE },
      },
    ]);
  });

  it('sends a local version time as the UTC instant, and drops it once cleared', async () => {
    const user = userEvent.setup();
    show('get-ehr-status-at-time');
    expect(host.requests()).toEqual([]);
    await user.type(screen.getByLabelText('EHR Id'), 'e1');
    fireEvent.change(screen.getByLabelText(/^Version At Time/), {
      target: { value: '2024-05-01T10:00:00' },
    });
    await user.selectOptions(screen.getByLabelText('Accept Header'), 'application/xml');
    await submit();
    await screen.findByText('200');
    await user.click(screen.getByText('Clear', { selector: 'button' }));
    await submit();
    await waitFor(() => expect(host.requests()).toHaveLength(2));
    expect(urls()).toEqual([
      `${API}/ehr/e1/ehr_status?version_at_time=2024-05-01T08%3A00%3A00.000Z`,
      `${API}/ehr/e1/ehr_status`,
    ]);
    expect(host.requests()[0]?.headers.Accept).toBe('application/xml');
  });
});

describe('Get EHR_STATUS by version id', { timeout: 30_000 }, () => {
  it('sends the version uid with its colons encoded, always asking for JSON', async () => {
    const user = userEvent.setup();
    show('get-ehr-status-by-version-id');
    expect(screen.queryByLabelText('Accept Header')).toBeNull();
    await user.type(screen.getByLabelText('EHR Id'), 'e1');
    await user.type(screen.getByLabelText('Version Uid'), 'u::cdr.example.org::2{Enter}');
    await screen.findByText('200');
    expect(host.requests().map((r) => [r.url, r.headers.Accept])).toEqual([
      [`${API}/ehr/e1/ehr_status/u%3A%3Acdr.example.org%3A%3A2`, 'application/json'],
    ]);
  });
});

describe('Update EHR_STATUS', { timeout: 30_000 }, () => {
  const DOCUMENT = '\n\n  {"_type":"EHR_STATUS","is_queryable":true}\n';

  async function fill(user: ReturnType<typeof userEvent.setup>, uid: string, content: string) {
    await user.type(screen.getByLabelText('EHR Id'), ' e1 ');
    await user.type(screen.getByLabelText(/^EHR_STATUS Uid/), uid);
    if (content !== '') {
      await user.click(screen.getByPlaceholderText(/^Paste the new EHR_STATUS here/));
      await user.paste(content);
    }
  }

  it('sends Content-Type, the trimmed If-Match and Prefer in order, with the body unchanged', async () => {
    const user = userEvent.setup();
    host.reply(200, '{"_type":"EHR_STATUS"}');
    show('update-ehr-status');
    await fill(user, '  s::cdr::2  ', DOCUMENT);
    await submit('Update');
    await screen.findByText('200');
    const [sent] = host.requests();
    expect(sent?.method).toBe('PUT');
    expect(sent?.url).toBe(`${API}/ehr/%20e1%20/ehr_status`);
    expect(Object.entries(sent?.headers ?? {})).toEqual([
      ['Accept', 'application/json'],
      ['Content-Type', 'application/json'],
      ['If-Match', 's::cdr::2'],
      ['Prefer', 'return=representation'],
      ['Authorization', BASIC_ALICE],
    ]);
    expect(sent?.body).toBe(DOCUMENT);
  });

  it('sends XML with the XML content type', async () => {
    const user = userEvent.setup();
    show('update-ehr-status');
    await user.selectOptions(screen.getByLabelText('EHR_STATUS Format'), 'XML');
    await fill(user, 's::cdr::2', '<ehr_status/>');
    await submit('Update');
    await screen.findByText('200');
    expect(host.requests()[0]?.headers).toMatchObject({
      Accept: 'application/xml',
      'Content-Type': 'application/xml',
    });
  });

  it('refuses an EHR_STATUS Uid of blanks only and sends nothing, not even an empty If-Match', async () => {
    const user = userEvent.setup();
    show('update-ehr-status');
    await fill(user, '   ', DOCUMENT);
    await submit('Update');
    await screen.findByText(MISSING_EHR_STATUS_UID_MESSAGE);
    expect(host.requests()).toEqual([]);
    expect(tab('EHR_STATUS')).toHaveAttribute('aria-selected', 'true');
  });

  it('with an empty editor goes back to the EHR_STATUS tab, says why and sends nothing', async () => {
    const user = userEvent.setup();
    host.reply(412, '{"message":"stale"}');
    show('update-ehr-status');
    await fill(user, 's::cdr::1', '{}');
    await submit('Update');
    await screen.findByText('Request failed with status 412');
    expect(tab('Response')).toHaveAttribute('aria-selected', 'true');

    await user.click(tab('EHR_STATUS'));
    await user.click(screen.getByText('Clear', { selector: 'button' }));
    await user.click(tab('Response'));
    await submit('Update');
    await screen.findByText(MISSING_EHR_STATUS_MESSAGE);
    expect(tab('EHR_STATUS')).toHaveAttribute('aria-selected', 'true');
    expect(host.requests()).toHaveLength(1);
  });
});
