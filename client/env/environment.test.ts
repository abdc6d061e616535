import { describe, expect, it } from "vitest";
import { accessTokenKey, clientApiKey, nextEnvironment, type Environment } from "./environment.ts";

describe("nextEnvironment", () => {
  it.each<[Environment, Environment]>([
    ["main", "demo"],
    ["demo", "local"],
    ["local", "main"],
  ])("after %s comes %s", (env, next) => {
    expect(nextEnvironment(env)).toBe(next);
  });

  it("returns to main after three switches", () => {
    let env: Environment = "main";
    for (let i = 0; i < 3; i++) env = nextEnvironment(env);
    expect(env).toBe("main");
  });
});

describe("per-environment keys", () => {
  it("name the address and token keys after the environment", () => {
    expect([clientApiKey("demo"), accessTokenKey("local")]).toEqual([
      "demoClientApi",
      "localAccessToken",
    ]);
  });
});
