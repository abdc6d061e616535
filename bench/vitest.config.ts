import { defineConfig } from "vitest/config";

// Benchmarks run as single long "tests" that print a report; they assert
// nothing about speed (goals are printed beside the measured ratios).
export default defineConfig({
  test: {
    root: import.meta.dirname,
    include: ["**/*.bench.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 15 * 60 * 1000,
    hookTimeout: 120000,
  },
});
