// The lookup filter's date range: two date-only pickers, "From" and "To",
// each showing and picking a calendar day. What the range stores for those
// days is the filter draft's business; this view only hands the days over.

import { DatePicker } from "./DatePicker.tsx";
import { dayToIso, isoToDay } from "./dates.ts";

export function DateRangeFilter({
  label,
  className,
  days,
  onChange,
}: {
  label: string;
  /** The field's width class in the overlay's grid. */
  className: string;
  /** The two days as "YYYY-MM-DD", empty when unset. */
  days: { from: string; to: string };
  onChange: (from: string | null, to: string | null) => void;
}) {
  // A picker's value is the noon of its day, which reads back as that day.
  const noon = (day: string) => (day === "" ? null : dayToIso(day));
  return (
    <div className={`lk-filter__field ${className}`}>
      <span className="lk-filter__name">{label}</span>
      <div className="lk-filter__range">
        <DatePicker
          value={noon(days.from)}
          placeholder="From"
          label={`${label} from`}
          onChange={(picked) => {
            onChange(isoToDay(picked), days.to);
          }}
        />
        <DatePicker
          value={noon(days.to)}
          placeholder="To"
          label={`${label} to`}
          layout="bottom-right"
          onChange={(picked) => {
            onChange(days.from, isoToDay(picked));
          }}
        />
      </div>
    </div>
  );
}
