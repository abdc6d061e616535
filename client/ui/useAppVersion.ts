// The application's version as a tag reads it ("v0.1.30"), asked of the host
// once per mount; "unknown" when the host cannot say, null until it answers.

import { useEffect, useState } from "react";
import { invoke } from "../host/index.ts";

export function useAppVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    invoke("plugin:app|version").then(
      (v) => {
        if (live) setVersion(`v${v}`);
      },
      () => {
        if (live) setVersion("unknown");
      },
    );
    return () => {
      live = false;
    };
  }, []);
  return version;
}
