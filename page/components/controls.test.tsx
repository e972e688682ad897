import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { Button } from './Button';
import { DateTimeField } from './DateTimeField';
import { ErrorLine } from './ErrorLine';
import { SelectField } from './SelectField';
import { TextField } from './TextField';

describe('Button', () => {
  it('does not submit its form unless asked to', () => {
    const onSubmit = vi.fn((e: { preventDefault: () => void }) => e.preventDefault());
    render(
      <form onSubmit={onSubmit}>
        <Button>Plain</Button>
        <Button type="submit">Send</Button>
      </form>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Plain' }));
    expect(onSubmit).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Send' }));
    expect(onSubmit).toHaveBeenCalledOnce();
  });

  it.each([
    [undefined, 'subtle', 'px-2'],
    ['md', 'subtle', 'px-4'],
    [undefined, 'primary', 'px-4'],
    [undefined, 'danger', 'px-4'],
  ] as const)('size %s of a %s button has the %s padding', (size, variant, padding) => {
    render(
      <Button variant={variant} size={size}>
        B
      </Button>,
    );
    expect(screen.getByRole('button')).toHaveClass(padding);
  });

  it('passes other members through and ignores clicks while disabled', () => {
    const onClick = vi.fn();
    render(
      <Button disabled title="tip" aria-label="Do it" onClick={onClick} className="extra">
        B
      </Button>,
    );
    const button = screen.getByRole('button', { name: 'Do it' });
    fireEvent.click(button);
    expect(onClick).not.toHaveBeenCalled();
    expect(button).toHaveAttribute('title', 'tip');
    expect(button).toHaveClass('extra');
  });
});

function ControlledText({ type, initial = '' }: { type?: string; initial?: string }) {
  const [value, setValue] = useState(initial);
  return <TextField label="Secret" type={type} value={value} onChange={setValue} />;
}

describe('TextField', () => {
  it('starts a password masked and switches with the toggle', () => {
    render(<ControlledText type="password" initial="pw" />);
    const input = screen.getByLabelText('Secret');
    expect(input).toHaveAttribute('type', 'password');
    fireEvent.click(screen.getByRole('button', { name: 'Show password' }));
    expect(input).toHaveAttribute('type', 'text');
    fireEvent.click(screen.getByRole('button', { name: 'Hide password' }));
    expect(input).toHaveAttribute('type', 'password');
  });

  it('shows the clear button only while there is text, and clearing empties it', () => {
    render(<ControlledText />);
    const input = screen.getByLabelText('Secret');
    expect(screen.queryByRole('button')).toBeNull();
    fireEvent.change(input, { target: { value: 'abc' } });
    expect(input).toHaveValue('abc');
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    expect(input).toHaveValue('');
    expect(screen.queryByRole('button', { name: 'Clear' })).toBeNull();
  });

  it('marks a required input for the form check', () => {
    render(<TextField label="Id" value="" onChange={() => {}} required placeholder="uuid" />);
    expect(screen.getByLabelText('Id')).toBeRequired();
    expect(screen.getByLabelText('Id')).toHaveAttribute('placeholder', 'uuid');
  });
});

describe('SelectField', () => {
  it('lists the options in order and reports the chosen value', () => {
    const onChange = vi.fn();
    const options = [
      { value: 'application/json', label: 'JSON' },
      { value: 'application/xml', label: 'XML' },
    ];
    render(
      <SelectField
        label="Accept Header"
        value="application/json"
        onChange={onChange}
        options={options}
      />,
    );
    const select = screen.getByLabelText('Accept Header');
    expect([...select.querySelectorAll('option')].map((o) => o.textContent)).toEqual([
      'JSON',
      'XML',
    ]);
    fireEvent.change(select, { target: { value: 'application/xml' } });
    expect(onChange).toHaveBeenCalledWith('application/xml');
  });
});

describe('DateTimeField', () => {
  it.each([
    ['', false],
    ['2024-05-01T10:20:30', true],
  ])('with value %j shows Clear: %s', (value, shown) => {
    const onChange = vi.fn();
    render(<DateTimeField label="Version at time" value={value} onChange={onChange} />);
    const input = screen.getByLabelText('Version at time');
    expect(input).toHaveAttribute('type', 'datetime-local');
    expect(input).toHaveAttribute('step', '1');
    const clear = screen.queryByRole('button', { name: 'Clear' });
    expect(clear !== null).toBe(shown);
    if (clear) {
      fireEvent.click(clear);
      expect(onChange).toHaveBeenCalledWith('');
    }
  });
});

describe('ErrorLine', () => {
  it.each([undefined, ''])('takes no space with message %j', (message) => {
    const { container } = render(<ErrorLine message={message} />);
    expect(container).toBeEmptyDOMElement();
  });

  it('shows a message', () => {
    render(<ErrorLine message="Request failed with status 404" className="mt-2" />);
    expect(screen.getByText('Request failed with status 404')).toBeVisible();
  });
});
