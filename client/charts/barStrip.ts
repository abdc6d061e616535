// The bar strip's geometry: how high each bar stands and where it sits. A
// bar's height is its share of the largest value (the largest counted as at
// least 1, so a strip of small or zero values stays low instead of filling
// up); values that are not finite numbers, and negative ones, stand at 0.

/** One bar's value as a plain non-negative number. */
function barValue(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : 0;
}

/** Each bar's height as a share of the strip's height, 0 to 1. */
export function barFractions(bars: readonly unknown[]): number[] {
  const values = bars.map(barValue);
  const largest = Math.max(1, ...values);
  return values.map((value) => value / largest);
}

/** Each bar's height in pixels on a strip `height` pixels high. */
export function barHeights(bars: readonly unknown[], height: number): number[] {
  return barFractions(bars).map((fraction) => fraction * height);
}

/**
 * Where bar `index` of `count` starts. Without a gap the bars spread evenly
 * across the width: each is centred in an equal slot, given as a share of the
 * width (`percent`) plus a pixel shift that centres the bar. With a gap they
 * stand side by side from the left, `gap` pixels apart.
 */
export function barPosition(
  index: number,
  count: number,
  barWidth: number,
  gap?: number,
): { percent: number; px: number } {
  if (gap !== undefined) return { percent: 0, px: index * (barWidth + gap) };
  return { percent: ((index + 0.5) / Math.max(count, 1)) * 100, px: -barWidth / 2 };
}
