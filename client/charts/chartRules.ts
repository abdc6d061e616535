// The rules of the charts that are worth a test of their own: the palette in
// series order, number formats, the line chart's value range, the treemap's
// items and when a tile is big enough for its name. No React here.

export const FILLS = ["#DBFCE7", "#DBE9FE", "#FFECD5", "#FEF9C2", "#F3E8FF", "#FDE6F4"] as const;
export const STROKES = ["#3BB273", "#4C8EF7", "#EFAB6A", "#E5C63B", "#9A6FF2", "#E669A2"] as const;

/** The fill and stroke of the series at `index`, the palette cycled. */
export function seriesColor(index: number): { fill: string; stroke: string } {
  const at = ((index % FILLS.length) + FILLS.length) % FILLS.length;
  return { fill: FILLS[at] ?? FILLS[0], stroke: STROKES[at] ?? STROKES[0] };
}

const SEPARATED = new Intl.NumberFormat("en-US", { maximumFractionDigits: 2 });

/** A number with thousands separators ("12,345.5"); anything else as text. */
export function withSeparators(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value)
    ? SEPARATED.format(value)
    : plainText(value);
}

/** An axis tick as a rounded whole number. */
export function wholeTick(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value)
    ? String(Math.round(value))
    : plainText(value);
}

/** A text or number as text; anything else as nothing. */
export function plainText(value: unknown): string {
  return typeof value === "string" || typeof value === "number" ? String(value) : "";
}

export type Domain = readonly [number, number];

/** A `yDomain` setting that is a pair of finite numbers; null for `auto` and anything else. */
export function domainPair(value: unknown): Domain | null {
  if (!Array.isArray(value) || value.length !== 2) return null;
  const [low, high] = value as unknown[];
  return typeof low === "number" &&
    typeof high === "number" &&
    Number.isFinite(low) &&
    Number.isFinite(high)
    ? [low, high]
    : null;
}

/**
 * The line chart's value range when none is given: the finite values and the
 * target; none gives 0 to 100; a spread under 6 is widened by 3 each way;
 * both ends move out by 4; clamped to 0..100; the low end rounded down and
 * the high end up to a multiple of 5; equal ends pushed 5 apart within 0..100.
 */
export function lineDomain(values: readonly unknown[], target: unknown): Domain {
  const finite = [...values, target].filter(
    (value): value is number => typeof value === "number" && Number.isFinite(value),
  );
  if (finite.length === 0) return [0, 100];
  let low = Math.min(...finite);
  let high = Math.max(...finite);
  if (high - low < 6) {
    low -= 3;
    high += 3;
  }
  low = Math.max(0, Math.min(100, low - 4));
  high = Math.max(0, Math.min(100, high + 4));
  low = Math.floor(low / 5) * 5;
  high = Math.ceil(high / 5) * 5;
  if (low === high) {
    if (high + 5 <= 100) high += 5;
    else low -= 5;
  }
  return [low, high];
}

export interface TreeItem {
  name: string;
  value: number;
}

/** The treemap's items: values above 0 only, unnamed ones called "Item " + their position from 1. */
export function treeItems(data: readonly unknown[]): TreeItem[] {
  return data.flatMap((raw, index) => {
    if (typeof raw !== "object" || raw === null) return [];
    const item = raw as Record<string, unknown>;
    const value = item.value;
    if (typeof value !== "number" || !(value > 0)) return [];
    const named = [item.name, item.label].find((n) => typeof n === "string" && n !== "");
    return [{ name: typeof named === "string" ? named : `Item ${index + 1}`, value }];
  });
}

export const TILE_INSET = 3;
export const TILE_RADIUS = 8;

/** A tile's box once inset on every side; never negative. */
export function insetTile(x: number, y: number, width: number, height: number) {
  return {
    x: x + TILE_INSET,
    y: y + TILE_INSET,
    width: Math.max(0, width - 2 * TILE_INSET),
    height: Math.max(0, height - 2 * TILE_INSET),
  };
}

/** Whether an inset tile is big enough to carry its name. */
export function tileShowsName(width: number, height: number): boolean {
  return width > 100 && height > 36;
}
