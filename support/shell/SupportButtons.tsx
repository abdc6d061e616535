// The top bar's support buttons of the operations shell.

import "./support.css";
import type { SupportStore } from "../session/supportStore.ts";
import { useSupportOf } from "../session/SupportProvider.tsx";
import { supportButtonOf } from "./supportButtons.ts";

export function SupportButtons({ store }: { store: SupportStore }) {
  const support = useSupportOf(store);
  const button = supportButtonOf(support);
  if (button === null) return null;
  if (button.kind === "error") {
    return (
      <button
        type="button"
        className="os-btn os-bg--red support-btn"
        data-support-button="error"
        title={button.title}
      >
        {button.label}
      </button>
    );
  }
  return (
    <span className="support-btn__anchor">
      <button
        type="button"
        className="os-btn os-bg--blue support-btn"
        data-support-button="active"
        onClick={support.stopSharing}
      >
        {button.label}
      </button>
      <span className="support-btn__tip" role="tooltip">
        end support
      </span>
    </span>
  );
}
