import { defineConfig } from "vitest/config";

// End-to-end journeys on the real executable: one at a time, generous timeouts.
export default defineConfig({
  test: {
    root: import.meta.dirname,
    include: ["**/*.e2e.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 60000,
    hookTimeout: 60000,
  },
});
