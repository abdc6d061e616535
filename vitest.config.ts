import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// Tests of the interface only: the demo server and the end-to-end suite have
// their own runners. Logic tests run in node; a component test opts into a
// DOM with a `// @vitest-environment happy-dom` line at its top.
export default defineConfig({
  plugins: [react()],
  test: {
    include: ["{app,client,records,collab,intake,support}/**/*.test.{ts,tsx}"],
    exclude: ["**/node_modules/**", "build/**", "server/**", "tests/**"],
    environment: "node",
    restoreMocks: true,
  },
});
