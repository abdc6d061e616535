import { describe, expect, it } from "vitest";
import { driveTag, mountButton } from "./drive.ts";

describe("status tags", () => {
  it.each([
    ["ready", "Ready", "green"],
    ["missing", "Missing", "grey"],
    ["plugged_in_not_mounted", "Not Mounted", "yellow"],
    ["mounted_not_writable", "Not Writable", "red"],
    ["mounted_elsewhere", "Wrong Mount", "orange"],
    ["spinning_up", "spinning_up", "grey"],
    ["toString", "toString", "grey"],
    ["", "—", "grey"],
  ])("%s shows %s in %s", (status, label, colour) => {
    expect(driveTag(status)).toEqual({ label, colour });
  });
});

describe("mount button", () => {
  it.each([
    ["mounting", true, "Mounting…", "yellow", true, null, "Mounting drive…"],
    ["mounting", false, "Mounting…", "yellow", true, null, "Mounting drive…"],
    ["unmounting", true, "Unmounting…", "yellow", true, null, "Flushing writes and unmounting…"],
    ["unmounting", false, "Unmounting…", "yellow", true, null, "Flushing writes and unmounting…"],
    [null, true, "Mounted", "green", false, "unmount", "Click to unmount before unplugging"],
    [null, false, "Unmounted", "grey", false, "mount", "Drive is unmounted — safe to unplug"],
  ] as const)(
    "%s with mounted %s reads %s",
    (running, mounted, label, colour, disabled, action, note) => {
      expect(mountButton(running, mounted)).toEqual({ label, colour, disabled, action, note });
    },
  );
});
