// @vitest-environment happy-dom

import { act, useState } from "react";
import { type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { mountRoot } from "../../client/testing/reactRoot.ts";
import { dayToIso } from "./dates.ts";
import { DatePicker } from "./DatePicker.tsx";

/** The value, which the test expects to be there. */
function must<T>(value: T | null | undefined): T {
  if (value === null || value === undefined) throw new Error("missing in the picker");
  return value;
}

let container: HTMLDivElement;
let root: Root;
let savedTz: string | undefined;
beforeEach(() => {
  savedTz = process.env.TZ;
  process.env.TZ = "America/Los_Angeles";
  ({ container, root } = mountRoot());
});
afterEach(() => {
  if (savedTz === undefined) delete process.env.TZ;
  else process.env.TZ = savedTz;
});

/** A picker over its own value, reporting every change. */
function show(initial: string | null, options: { withTime?: boolean; zone?: string } = {}) {
  const changes = vi.fn<(value: string | null) => void>();
  function Holder() {
    const [value, setValue] = useState(initial);
    return (
      <DatePicker
        value={value}
        withTime={options.withTime}
        defaultZone={options.zone}
        onChange={(next) => {
          changes(next);
          setValue(next);
        }}
      />
    );
  }
  act(() => {
    root.render(<Holder />);
  });
  return changes;
}

const trigger = () => must(container.querySelector<HTMLButtonElement>(".dp__trigger"));
const popover = () => container.querySelector(".dp__popover");

function open() {
  act(() => {
    trigger().click();
  });
  expect(popover()).not.toBeNull();
}

/** The day cell of the shown month (not an outside day) with that number. */
function dayCell(date: number, outside = false): HTMLElement {
  const cells = [...container.querySelectorAll<HTMLElement>(".dp__day")].filter(
    (cell) =>
      cell.textContent === String(date) && cell.classList.contains("dp__day--outside") === outside,
  );
  expect(cells).toHaveLength(1);
  return must(cells[0]);
}

function press(cell: HTMLElement) {
  act(() => {
    must(cell.querySelector("button")).click();
  });
}

function choose(className: string, value: string) {
  const select = must(container.querySelector<HTMLSelectElement>(`.${className}`));
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

function clickButton(className: string) {
  act(() => {
    must(container.querySelector<HTMLButtonElement>(`.${className}`)).click();
  });
}

const timeRow = () => ({
  hour: must(container.querySelector<HTMLSelectElement>(".dp__hour")).value,
  minute: must(container.querySelector<HTMLSelectElement>(".dp__minute")).selectedOptions[0]
    ?.textContent,
  ampm: must(container.querySelector(".dp__ampm")).textContent,
  zone: must(container.querySelector(".dp__zone")).textContent,
});

describe("the date picker's calendar", () => {
  it("marks the value's day and clears the value when that day is picked again", () => {
    const changes = show(dayToIso("2026-03-05"));
    expect(trigger().textContent).toBe("03/05/2026");
    open();
    expect(must(container.querySelector(".dp__caption")).textContent).toContain("March 2026");
    expect(dayCell(5).classList.contains("dp__day--sel")).toBe(true);
    press(dayCell(5));
    expect(changes).toHaveBeenLastCalledWith(null);
    expect(trigger().classList.contains("dp__trigger--empty")).toBe(true);
    expect(trigger().textContent).toBe("—");
  });

  it("stores a picked day as 12:00 local time on it and closes", () => {
    const changes = show(dayToIso("2026-03-05"));
    open();
    press(dayCell(12));
    expect(changes).toHaveBeenCalledWith("2026-03-12T19:00:00.000Z");
    expect(popover()).toBeNull();
    expect(trigger().textContent).toBe("03/12/2026");
  });

  it("shows the neighbouring months' days greyed and does not let them be picked", () => {
    // March 2026 ends on a Tuesday: 1 to 4 April fill the last week.
    const changes = show(dayToIso("2026-03-05"));
    open();
    const outside = dayCell(2, true);
    expect(outside.classList.contains("dp__day--disabled")).toBe(true);
    press(outside);
    expect(changes).not.toHaveBeenCalled();
    expect(must(container.querySelector(".dp__caption")).textContent).toContain("March 2026");
  });

  it("closes on Escape and gives the focus back to the trigger", () => {
    show(null);
    open();
    act(() => {
      must(popover()).dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    expect(popover()).toBeNull();
    expect(document.activeElement).toBe(trigger());
  });

  it("clears with the cross without opening", () => {
    const changes = show(dayToIso("2026-03-05"));
    clickButton("dp__clear");
    expect(changes).toHaveBeenCalledWith(null);
    expect(popover()).toBeNull();
  });
});

describe("the date picker's time row", () => {
  it("reads 10:00 AM in the default zone without a value, and a picked day takes that time", () => {
    const changes = show(null, { withTime: true, zone: "America/Chicago" });
    open();
    expect(timeRow()).toEqual({ hour: "10", minute: "00", ampm: "AM", zone: "CT" });
    choose("dp__hour", "3");
    expect(changes).not.toHaveBeenCalled();
    expect(timeRow().hour).toBe("10");
    press(dayCell(new Date().getDate()));
    const picked = must(changes.mock.calls[0]?.[0]);
    expect(new Date(picked).getTime()).not.toBeNaN();
    // 10:00 Central time, whatever the machine's zone.
    expect(trigger().textContent).toMatch(/^\d+\/\d+ {2}10:00 AM CT$/);
    expect(popover()).not.toBeNull();
  });

  it.each([
    [
      "the hour",
      () => {
        choose("dp__hour", "7");
      },
      "2026-03-08T11:00:00.000Z",
      "3/8  7:00 AM ET",
    ],
    [
      "the minute",
      () => {
        choose("dp__minute", "30");
      },
      "2026-03-08T09:30:00.000Z",
      "3/8  5:30 AM ET",
    ],
    [
      "AM/PM",
      () => {
        clickButton("dp__ampm");
      },
      "2026-03-08T21:00:00.000Z",
      "3/8  5:00 PM ET",
    ],
    // The same wall time on the same day in the next zone of the list.
    [
      "the zone",
      () => {
        clickButton("dp__zone");
      },
      "2026-03-08T10:00:00.000Z",
      "3/8  5:00 AM CT",
    ],
  ])("changes the value with %s", (_part, change, iso, text) => {
    // 5:00 AM Eastern on the day the clocks spring forward.
    const changes = show("2026-03-08T09:00:00.000Z", { withTime: true, zone: "America/New_York" });
    expect(trigger().textContent).toBe("3/8  5:00 AM ET");
    open();
    change();
    expect(changes).toHaveBeenCalledWith(iso);
    expect(trigger().textContent).toBe(text);
    expect(dayCell(8).classList.contains("dp__day--sel")).toBe(true);
  });

  it("reads day, hour and minute in the row's zone, away from the machine's zone", () => {
    process.env.TZ = "Pacific/Auckland";
    // 8:30 PM on 6 March in Los Angeles; already 7 March in Auckland.
    const changes = show("2026-03-07T04:30:00.000Z", {
      withTime: true,
      zone: "America/Los_Angeles",
    });
    expect(trigger().textContent).toBe("3/6  8:30 PM PT");
    open();
    expect(dayCell(6).classList.contains("dp__day--sel")).toBe(true);
    expect(timeRow()).toEqual({ hour: "8", minute: "30", ampm: "PM", zone: "PT" });
    choose("dp__minute", "45");
    expect(changes).toHaveBeenCalledWith("2026-03-07T04:45:00.000Z");
    expect(trigger().textContent).toBe("3/6  8:45 PM PT");
  });
});
