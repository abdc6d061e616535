// The right end of both top bars: the environment tag off `main`, "reload",
// and minimise, full-screen toggle and close through the host.

import { invoke } from "../../client/host/index.ts";
import type { ClientStorage } from "../../client/storage/index.ts";
import { CloseIcon, MaximizeIcon, MinimizeIcon, NineDots } from "../../client/ui/icons.tsx";
import { Tooltip } from "../../client/ui/Tooltip.tsx";

function windowCommand(run: () => Promise<unknown>) {
  run().catch((error: unknown) => {
    console.error("Window command failed:", error);
  });
}

/** Asks the window whether it is full screen and switches to the opposite. */
export async function toggleFullscreen(): Promise<void> {
  const fullscreen = await invoke("plugin:window|is_fullscreen");
  await invoke("plugin:window|set_fullscreen", { value: !fullscreen });
}

export function WindowControls({ storage }: { storage: ClientStorage }) {
  const env = storage.environment();
  return (
    <div className="win-controls">
      {env !== "main" && (
        <>
          <span className="os-tag os-tag--env" data-testid="env-tag">
            {env}
          </span>
          <NineDots small color="#a3a3a3" />
        </>
      )}
      <button
        type="button"
        className="os-btn os-btn--muted"
        data-testid="reload"
        onClick={() => {
          window.location.reload();
        }}
      >
        reload
      </button>
      <NineDots />
      <Tooltip text="Minimize" placement="bottom">
        <button
          type="button"
          className="os-btn os-btn--muted os-btn--icon"
          aria-label="Minimize"
          data-testid="win-minimize"
          onClick={() => {
            windowCommand(() => invoke("plugin:window|minimize"));
          }}
        >
          <MinimizeIcon />
        </button>
      </Tooltip>
      <Tooltip text="Maximize" placement="bottom">
        <button
          type="button"
          className="os-btn os-btn--muted os-btn--icon"
          aria-label="Maximize"
          data-testid="win-maximize"
          onClick={() => {
            windowCommand(toggleFullscreen);
          }}
        >
          <MaximizeIcon />
        </button>
      </Tooltip>
      <Tooltip text="Close" placement="bottom" align="right">
        <button
          type="button"
          className="os-btn os-btn--muted os-btn--icon"
          aria-label="Close"
          data-testid="win-close"
          onClick={() => {
            windowCommand(() => invoke("plugin:window|close"));
          }}
        >
          <CloseIcon />
        </button>
      </Tooltip>
    </div>
  );
}
