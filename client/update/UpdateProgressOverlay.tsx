import "./update.css";
import { installsItself, progressLine } from "./updateFlow.ts";
import type { UpdateOffer } from "./useUpdateOffer.ts";

/**
 * "Installing Update" over the whole window while an install runs, has just
 * failed, or announces the restart. Only a failure's Close removes it;
 * Escape does nothing here.
 */
export function UpdateProgressOverlay({ offer }: { offer: UpdateOffer }) {
  if (!offer.overlay) return null;
  return (
    <div className="upd-overlay" role="dialog" aria-modal="true" aria-label="Installing Update">
      <div className="upd-card os-box">
        <div className="upd-title">Installing Update</div>
        <div className="upd-bar" data-testid="update-progress">
          {progressLine(offer)}
        </div>
        {offer.error !== null && (
          <button
            type="button"
            className="os-btn os-btn-border--dark upd-close"
            onClick={offer.dismissError}
          >
            Close
          </button>
        )}
      </div>
    </div>
  );
}

/** The sign-in screen's "update available" button; nothing while no update is on offer. */
export function UpdateButton({ offer }: { offer: UpdateOffer }) {
  // An install the package manager owns is updated by it: the sign-in stays quiet.
  if (!offer.update || !installsItself(offer.update)) return null;
  return (
    <button
      type="button"
      className="os-btn os-bg--blue"
      data-testid="update-button"
      disabled={offer.installing}
      onClick={offer.start}
    >
      {offer.installing ? "installing..." : "update available"}
    </button>
  );
}
