// Tests that set the machine's zone (process.env.TZ) per case put it back
// after each test of the block that calls this.
import { afterEach, beforeEach } from "vitest";

export function restoreTimeZoneAfterEach(): void {
  let saved: string | undefined;
  beforeEach(() => {
    saved = process.env.TZ;
  });
  afterEach(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });
}
