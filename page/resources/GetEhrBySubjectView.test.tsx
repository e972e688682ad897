import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GetEhrBySubjectView, SUBJECT_REQUIRED_MESSAGE } from './GetEhrBySubjectView';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const settle = () => act(async () => undefined);

describe('GetEhrBySubjectView', () => {
  it('runs at mount when both values are given, sending them as typed in order', async () => {
    host.reply(200, '{"ehr_id":{"value":"found"}}');
    const onGetEhrStatus = vi.fn();
    render(
      <GetEhrBySubjectView
        initialSubjectId=" 9-999000-4"
        initialSubjectNamespace="uk nhs"
        onGetEhrStatus={onGetEhrStatus}
      />,
    );
    await screen.findByText('200');
    expect(host.requests().map((r) => [r.method, r.url])).toEqual([
      ['GET', `${API}/ehr?subject_id=+9-999000-4&subject_namespace=uk+nhs`],
    ]);
    await userEvent.click(screen.getByRole('button', { name: 'Get EHR_STATUS' }));
    expect(onGetEhrStatus).toHaveBeenCalledWith('found');
  });

  it.each([
    ['only the id', { initialSubjectId: 'x' }],
    ['only the namespace', { initialSubjectNamespace: 'ns' }],
    ['an empty id', { initialSubjectId: '', initialSubjectNamespace: 'ns' }],
  ])('does not run at mount with %s', async (_case, props) => {
    render(<GetEhrBySubjectView {...props} onGetEhrStatus={vi.fn()} />);
    await settle();
    expect(host.requests()).toEqual([]);
  });

  it('refuses blanks only with its own text, passing the required-field check', async () => {
    const user = userEvent.setup();
    render(<GetEhrBySubjectView onGetEhrStatus={vi.fn()} />);
    await user.type(screen.getByLabelText('Subject Id'), '   ');
    await user.type(screen.getByLabelText('Subject Namespace'), 'uk_nhs{Enter}');
    expect(await screen.findByText(SUBJECT_REQUIRED_MESSAGE)).toBeInTheDocument();
    await settle();
    expect(host.requests()).toEqual([]);
  });
});
