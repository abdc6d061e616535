// The date picker: a trigger showing the value and a pop-over with a month
// calendar and, with time, a time row (hour, quarter-hour minute, AM/PM and
// the zone). Its value is ISO text or null. A date-only pick stores 12:00
// local time on that day; with time, the day, hour and minute are read and
// written in the time row's zone, so the trigger, the marked day and the row
// always agree.

import { useEffect, useState, type KeyboardEvent } from "react";
import {
  autoUpdate,
  flip,
  offset,
  shift,
  useFloating,
  type Placement,
} from "@floating-ui/react-dom";
import { DayPicker } from "react-day-picker";
import { dayToIso, zonedToIso } from "./dates.ts";
import { MINUTE_CHOICES, pickerDay, pickerText, timeRowParts, type TimeParts } from "./dateText.ts";
import { nextZone, pickerZone, zoneLabel } from "./zones.ts";
import "./datePicker.css";

export interface DatePickerProps {
  value: string | null;
  onChange: (value: string | null) => void;
  placeholder?: string | undefined;
  withTime?: boolean | undefined;
  /** The session's default zone; one outside the picker's list counts as Central time. */
  defaultZone?: string | null | undefined;
  /** Where the pop-over opens: `bottom-left` (default), `bottom-right`, `top-left`, `top-right`. */
  layout?: string | undefined;
  /** The trigger's accessible name. */
  label?: string | undefined;
}

const WEEKDAY_LETTERS = ["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"];

const CALENDAR_CLASSES = {
  root: "dp__calendar",
  months: "dp__months",
  month: "dp__month",
  month_caption: "dp__caption",
  caption_label: "dp__caption-label",
  nav: "dp__nav",
  button_previous: "dp__nav-btn dp__nav-btn--prev",
  button_next: "dp__nav-btn dp__nav-btn--next",
  chevron: "dp__chevron",
  month_grid: "dp__grid",
  weekdays: "dp__weekdays",
  weekday: "dp__weekday",
  weeks: "dp__weeks",
  week: "dp__week",
  day: "dp__day",
  day_button: "dp__day-btn",
  selected: "dp__day--sel",
  today: "dp__day--today",
  outside: "dp__day--outside",
  disabled: "dp__day--disabled",
  focused: "dp__day--focused",
};

/** The floating placement of a section layout: `top…` opens above, `…right` aligns right. */
export function popoverPlacement(layout: string | undefined): Placement {
  const side = layout?.startsWith("top") === true ? "top" : "bottom";
  const edge = layout?.endsWith("right") === true ? "end" : "start";
  return `${side}-${edge}`;
}

/** The local Date of a "YYYY-MM-DD" day (the calendar's cells are local days). */
function localDate(day: string): Date {
  return new Date(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10)));
}

function dayOf(date: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${String(date.getFullYear()).padStart(4, "0")}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

function startOfMonth(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), 1);
}

export function DatePicker({
  value,
  onChange,
  placeholder = "—",
  withTime = false,
  defaultZone,
  layout,
  label,
}: DatePickerProps) {
  const [open, setOpen] = useState(false);
  // The time row's zone: starts at the default and steps with the zone button.
  const [zone, setZone] = useState(() => pickerZone(defaultZone));
  const [givenZone, setGivenZone] = useState(defaultZone);
  if (givenZone !== defaultZone) {
    setGivenZone(defaultZone);
    setZone(pickerZone(defaultZone));
  }
  // The placed elements are held as state: the placement follows them.
  const [reference, setReference] = useState<HTMLButtonElement | null>(null);
  const [floating, setFloating] = useState<HTMLDivElement | null>(null);
  const { floatingStyles } = useFloating({
    open,
    elements: { reference, floating },
    placement: popoverPlacement(layout),
    strategy: "fixed",
    middleware: [offset(4), flip({ padding: 8 }), shift({ padding: 8 })],
    whileElementsMounted: autoUpdate,
  });

  const text = pickerText(value, withTime, zone);
  const empty = text === "";

  const close = (refocus: boolean) => {
    setOpen(false);
    if (refocus) reference?.focus();
  };

  // A pointer press outside the trigger and the pop-over closes it.
  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (target === null) return;
      if (floating?.contains(target) === true) return;
      if (reference?.contains(target) === true) return;
      setOpen(false);
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => {
      document.removeEventListener("pointerdown", onPointerDown, true);
    };
  }, [open, floating, reference]);

  return (
    <div
      className="dp"
      // Escape on the trigger or in the pop-over closes it (and nothing around it).
      onKeyDown={(event: KeyboardEvent) => {
        if (open && event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          close(true);
        }
      }}
    >
      <button
        type="button"
        ref={setReference}
        className={empty ? "sw-input dp__trigger dp__trigger--empty" : "sw-input dp__trigger"}
        aria-label={label}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={() => {
          setOpen((was) => !was);
        }}
      >
        {empty ? placeholder : text}
      </button>
      {!empty && (
        <button
          type="button"
          className="dp__clear"
          aria-label="Clear date"
          onClick={() => {
            onChange(null);
          }}
        >
          ×
        </button>
      )}
      {open && (
        <div
          ref={setFloating}
          className="dp__popover"
          role="dialog"
          aria-label={label ?? "Choose a date"}
          style={floatingStyles}
        >
          <PickerBody
            value={value}
            withTime={withTime}
            zone={zone}
            onZone={setZone}
            onChange={onChange}
            onPicked={() => {
              close(true);
            }}
          />
        </div>
      )}
    </div>
  );
}

function PickerBody({
  value,
  withTime,
  zone,
  onZone,
  onChange,
  onPicked,
}: {
  value: string | null;
  withTime: boolean;
  zone: string;
  onZone: (zone: string) => void;
  onChange: (value: string | null) => void;
  onPicked: () => void;
}) {
  const day = pickerDay(value, withTime, zone);
  const selected = day === null ? undefined : localDate(day);
  // The calendar opens at the value's month (today's when empty) and
  // follows later changes of the value.
  const [month, setMonth] = useState(() => startOfMonth(selected ?? new Date()));
  const [shownDay, setShownDay] = useState(day);
  if (shownDay !== day) {
    setShownDay(day);
    if (selected) setMonth(startOfMonth(selected));
  }
  const time = timeRowParts(value, zone);
  const now = new Date();
  const selectedIsToday = day !== null && day === dayOf(now);

  const pick = (date: Date) => {
    const picked = dayOf(date);
    if (picked === day) {
      onChange(null);
      if (!withTime) onPicked();
      return;
    }
    if (!withTime) {
      onChange(dayToIso(picked));
      onPicked();
      return;
    }
    onChange(zonedToIso(picked, time.hour, time.minute, time.pm, zone) ?? dayToIso(picked));
  };

  const changeTime = (next: TimeParts, nextZoneName = zone) => {
    if (day === null) return;
    const iso = zonedToIso(day, next.hour, next.minute, next.pm, nextZoneName);
    if (iso !== null) onChange(iso);
  };

  return (
    <>
      <DayPicker
        mode="single"
        classNames={CALENDAR_CLASSES}
        month={month}
        onMonthChange={setMonth}
        selected={selected}
        // Today is not marked when it is the selected day.
        today={selectedIsToday ? new Date(0) : now}
        showOutsideDays
        weekStartsOn={0}
        autoFocus
        disabled={(date: Date) =>
          date.getMonth() !== month.getMonth() || date.getFullYear() !== month.getFullYear()
        }
        formatters={{
          formatWeekdayName: (date: Date) => WEEKDAY_LETTERS[date.getDay()] ?? "",
        }}
        onDayClick={(date: Date, modifiers) => {
          if (modifiers.disabled) return;
          pick(date);
        }}
      />
      {withTime && (
        <div className="dp__time">
          <select
            className="dp__hour"
            aria-label="Hour"
            value={String(time.hour)}
            onChange={(event) => {
              changeTime({ ...time, hour: Number(event.target.value) });
            }}
          >
            {Array.from({ length: 12 }, (_, index) => index + 1).map((hour) => (
              <option key={hour} value={String(hour)}>
                {hour}
              </option>
            ))}
          </select>
          <select
            className="dp__minute"
            aria-label="Minute"
            value={String(time.minute)}
            onChange={(event) => {
              changeTime({ ...time, minute: Number(event.target.value) });
            }}
          >
            {MINUTE_CHOICES.map((minute) => (
              <option key={minute} value={String(minute)}>
                {String(minute).padStart(2, "0")}
              </option>
            ))}
          </select>
          <button
            type="button"
            className="dp__ampm"
            onClick={() => {
              changeTime({ ...time, pm: !time.pm });
            }}
          >
            {time.pm ? "PM" : "AM"}
          </button>
          <button
            type="button"
            className="dp__zone"
            aria-label="Time zone"
            onClick={() => {
              const next = nextZone(zone);
              onZone(next);
              changeTime(time, next);
            }}
          >
            {zoneLabel(zone)}
          </button>
        </div>
      )}
    </>
  );
}
