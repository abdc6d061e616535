// Small helpers shared by the benchmarks.
export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function printTable(title: string, rows: (string | number)[][]): void {
  const text = rows.map((row) => row.map((cell) => String(cell)));
  const widths = text[0].map((_, i) => Math.max(...text.map((row) => row[i].length)));
  const lines = text.map((row) => row.map((cell, i) => cell.padEnd(widths[i])).join("  "));
  console.log(`\n${title}\n${lines.join("\n")}\n`);
}

export function verdict(ratio: number, goal: number, lowerIsBetter = true): string {
  const met = lowerIsBetter ? ratio <= goal : ratio >= goal;
  return `${ratio.toFixed(2)}x (goal ${lowerIsBetter ? "<=" : ">="} ${goal}x: ${met ? "met" : "NOT met"})`;
}

/** The value below which `part` (0 to 1) of the values lie. */
export function percentile(values: number[], part: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * part))] ?? NaN;
}
