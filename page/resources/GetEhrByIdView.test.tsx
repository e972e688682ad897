import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { StrictMode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GetEhrByIdView } from './GetEhrByIdView';
import { API, BASIC_ALICE, installViewHost, type ViewTestHost } from '../test/viewTestKit';

const EHR = { ehr_id: { value: 'resolved-id' }, system_id: { value: 'cdr' } };

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const submitButton = () => screen.getByRole('button', { name: /^(Submit|Loading\.\.\.)$/ });
const statusButton = () => screen.getByRole('button', { name: 'Get EHR_STATUS' });

describe('GetEhrByIdView', () => {
  it('runs once at mount with the given id, sent as typed and percent-encoded', async () => {
    host.reply(200, JSON.stringify(EHR));
    render(
      <StrictMode>
        <GetEhrByIdView initialEhrId=" a/b " onGetEhrStatus={vi.fn()} />
      </StrictMode>,
    );
    await screen.findByText('200');
    expect(host.requests()).toEqual([
      {
        method: 'GET',
        url: `${API}/ehr/%20a%2Fb%20`,
        headers: { Accept: 'application/json', Authorization: BASIC_ALICE },
      },
    ]);
    expect(screen.getByLabelText('EHR Id')).toHaveValue(' a/b ');
  });

  it('opens empty without an id, sends nothing, and refuses to submit an empty field', async () => {
    const user = userEvent.setup();
    render(<GetEhrByIdView onGetEhrStatus={vi.fn()} />);
    expect(screen.getByLabelText('EHR Id')).toHaveValue('');
    expect(screen.getByLabelText('EHR Id')).toHaveAttribute(
      'placeholder',
      'e.g. 7d44b88c-4199-4bad-97dc-d78268e01398',
    );
    await user.click(submitButton());
    await act(async () => undefined);
    expect(host.requests()).toEqual([]);
  });

  it('sends the chosen Accept type; an XML answer resolves no id', async () => {
    const user = userEvent.setup();
    host.reply(200, '<ehr><ehr_id><value>x</value></ehr_id></ehr>');
    render(<GetEhrByIdView onGetEhrStatus={vi.fn()} />);
    await user.type(screen.getByLabelText('EHR Id'), 'e1');
    await user.selectOptions(screen.getByLabelText('Accept Header'), 'application/xml');
    await user.click(submitButton());
    await screen.findByText('200');
    expect(host.requests()[0]?.headers.Accept).toBe('application/xml');
    expect(statusButton()).toBeDisabled();
  });

  it('leads to the EHR_STATUS with the id the server returned, not the typed one', async () => {
    const user = userEvent.setup();
    const onGetEhrStatus = vi.fn();
    host.reply(200, JSON.stringify(EHR));
    render(<GetEhrByIdView onGetEhrStatus={onGetEhrStatus} />);
    expect(statusButton()).toBeDisabled();
    expect(statusButton().parentElement).toHaveAttribute(
      'title',
      'Run a successful lookup first to resolve an EHR Id',
    );
    await user.type(screen.getByLabelText('EHR Id'), 'typed-id{Enter}');
    await waitFor(() => expect(statusButton()).toBeEnabled());
    expect(statusButton().parentElement).not.toHaveAttribute('title');
    await user.click(statusButton());
    expect(onGetEhrStatus).toHaveBeenCalledWith('resolved-id');
  });
});
