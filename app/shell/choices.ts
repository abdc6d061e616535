// The settings overlay's cycling choices: each click takes the value after the
// current one, wrapping at the end. A current value that is not in the list
// (a hand-edited `fontSize` of `13px`) counts as the place before the first,
// so the next click gives the first choice.

export interface Choice<T> {
  value: T;
  label: string;
}

/** Base font sizes in cycling order; `11px` is the style sheet's default. */
export const FONT_SIZES: readonly Choice<string>[] = [
  { value: "11px", label: "Normal" },
  { value: "10px", label: "Small" },
  { value: "12px", label: "Large" },
];

export const DEFAULT_FONT_SIZE = "11px";

/** Dock capacities (how many dock columns beside the data column) in cycling order. */
export const COLUMN_CHOICES: readonly Choice<0 | 1 | 2>[] = [
  { value: 0, label: "1 Column" },
  { value: 1, label: "2 Columns" },
  { value: 2, label: "3 Columns" },
];

/** The value after `current`, or the first one when `current` is not listed. */
export function nextChoice<T>(choices: readonly Choice<T>[], current: T): T {
  const place = choices.findIndex((choice) => choice.value === current);
  const next = choices[(place + 1) % choices.length];
  if (!next) throw new Error("a cycling choice needs at least one value");
  return next.value;
}

/** The label of `current`, or "" when it is not listed. */
export function choiceLabel<T>(choices: readonly Choice<T>[], current: T): string {
  return choices.find((choice) => choice.value === current)?.label ?? "";
}
