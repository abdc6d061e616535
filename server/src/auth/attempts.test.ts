import { describe, expect, it } from "vitest";
import { describeWait, SignInAttempts } from "./attempts";

const MINUTE = 60_000;

/** A limiter of 3 failures in 10 minutes on a clock the test moves. */
function limiter() {
  let time = Date.UTC(2026, 10, 30, 12);
  const attempts = new SignInAttempts({ failures: 3, windowMs: 10 * MINUTE }, () => new Date(time));
  return {
    attempts,
    advance: (ms: number) => {
      time += ms;
    },
  };
}

describe("SignInAttempts", () => {
  it("lets an account fail up to the limit, then makes it wait until the oldest failure is out of the window", () => {
    const { attempts, advance } = limiter();
    expect(attempts.begin("a@b.test")).toBe(0);
    advance(2 * MINUTE);
    expect(attempts.begin("a@b.test")).toBe(0);
    expect(attempts.begin("A@B.test ")).toBe(0);
    expect(attempts.begin("a@b.test")).toBe(8 * MINUTE);
    advance(8 * MINUTE - 1);
    expect(attempts.begin("a@b.test")).toBe(1);
    advance(1);
    expect(attempts.begin("a@b.test")).toBe(0);
  });

  it("counts an attempt as failed until it succeeds, so parallel attempts cannot pass the limit", () => {
    const { attempts } = limiter();
    const started = Array.from({ length: 5 }, () => attempts.begin("a@b.test"));
    expect(started.filter((wait) => wait === 0)).toHaveLength(3);
  });

  it("clears an account's failures when it signs in, and keeps other accounts apart", () => {
    const { attempts } = limiter();
    for (let i = 0; i < 3; i++) attempts.begin("other@b.test");
    attempts.begin("a@b.test");
    attempts.begin("a@b.test");
    attempts.succeed("a@b.test");
    for (let i = 0; i < 3; i++) expect(attempts.begin("a@b.test")).toBe(0);
    expect(attempts.begin("other@b.test")).toBeGreaterThan(0);
  });
});

describe("describeWait", () => {
  it.each([
    [1, "1 second"],
    [45_000, "45 seconds"],
    [59_001, "1 minute"],
    [60_000, "1 minute"],
    [60_001, "2 minutes"],
    [10 * MINUTE, "10 minutes"],
  ])("reads %i ms as %j", (ms, text) => {
    expect(describeWait(ms)).toBe(text);
  });
});
