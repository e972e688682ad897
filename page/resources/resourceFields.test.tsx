import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { apiPath } from '../requests/apiPath';
import { API, installViewHost, type ViewTestHost } from '../test/viewTestKit';
import { acceptTypeField } from '../views/fieldKinds';
import { FormLayout } from '../views/FormLayout';
import { LOOKUP_LABELS } from '../views/submitLabels';
import { useViewForm } from '../views/useViewForm';
import { ehrIdField, versionTimeField } from './resourceFields';
import { toVersionAtTime } from './versionTime';
import { pinTimeZone } from '../test/timeZone';

// A view made only of shared pieces, the way the views that read at a time are built.
const FIELDS = {
  ehrId: ehrIdField(),
  versionAtTime: versionTimeField(),
  accept: acceptTypeField(),
};

function AtTimeView({ initialEhrId }: { initialEhrId?: string }) {
  const form = useViewForm({
    fields: FIELDS,
    initial: { ehrId: initialEhrId },
    runAtMount: ['ehrId'],
    request: ({ ehrId, versionAtTime, accept }) => ({
      method: 'GET',
      path: apiPath`/ehr/${ehrId}/ehr_status`,
      query: { version_at_time: toVersionAtTime(versionAtTime) },
      accept,
    }),
  });
  return <FormLayout form={form} labels={LOOKUP_LABELS} />;
}

pinTimeZone();

let host: ViewTestHost;
beforeEach(() => {
  host = installViewHost();
});
afterEach(() => host.uninstall());

const timeField = () => screen.getByLabelText(/^Version At Time/);

describe('the resource field kinds', () => {
  it('shows each kind with its label, note and starting value', () => {
    render(<AtTimeView />);
    expect(screen.getByText('(optional)')).toHaveClass('font-normal');
    expect(timeField()).toHaveAttribute('type', 'datetime-local');
    expect(screen.getByLabelText('Accept Header')).toHaveValue('application/json');
    expect(screen.getByLabelText('EHR Id')).toBeRequired();
  });

  it('sends the version time in UTC, and no query at all once the time is cleared', async () => {
    const user = userEvent.setup();
    render(<AtTimeView initialEhrId="e1" />);
    await screen.findByText('200');
    await user.type(timeField(), '2024-05-01T10:00:00');
    await user.click(screen.getByRole('button', { name: 'Submit' }));
    await screen.findByText('200');
    await user.click(within(timeField().parentElement!).getByRole('button', { name: 'Clear' }));
    await user.click(screen.getByRole('button', { name: 'Submit' }));
    await screen.findByText('200');
    expect(host.requests().map((r) => r.url)).toEqual([
      `${API}/ehr/e1/ehr_status`,
      `${API}/ehr/e1/ehr_status?version_at_time=2024-05-01T08%3A00%3A00.000Z`,
      `${API}/ehr/e1/ehr_status`,
    ]);
  });
});
