import { describe, expect, it } from "vitest";
import { hashPassword, verifyPassword } from "./password";

describe("password hashing", () => {
  it("matches the right password only, with a fresh salt each time", async () => {
    const [a, b] = await Promise.all([
      hashPassword("correct horse"),
      hashPassword("correct horse"),
    ]);
    expect(a).not.toBe(b);
    expect(await verifyPassword("correct horse", a)).toBe(true);
    expect(await verifyPassword("correct horse", b)).toBe(true);
    expect(await verifyPassword("correct hors", a)).toBe(false);
    expect(await verifyPassword("", a)).toBe(false);
  });

  it.each([
    "",
    "plain-text-password",
    "scrypt$x$8$1$c2FsdA==$a2V5",
    "scrypt$16384$8$1$c2FsdA==$",
    "bcrypt$1$2$3$4$5",
  ])("never matches the stored value %j", async (stored) => {
    expect(await verifyPassword("plain-text-password", stored)).toBe(false);
  });
});
