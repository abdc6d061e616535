import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    environment: "node",
    include: ["src/**/*.test.ts"],
    // Every server test starts a real server and hashes seed passwords; give them room.
    testTimeout: 20_000,
    hookTimeout: 30_000,
  },
});
