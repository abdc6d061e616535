// The strip that offers the drafts found after sign-in, one line each:
// "Unsaved changes to <title> were kept: Restore / Discard".

import { useSyncExternalStore } from "react";
import type { DraftOffers } from "./draftOffers.ts";

export function DraftStrip({ offers }: { offers: DraftOffers }) {
  const list = useSyncExternalStore(offers.subscribe, offers.getSnapshot);
  if (list.length === 0) return null;
  return (
    <div className="os-draft-strip" role="status" aria-live="polite">
      {list.map((offer) => (
        <div className="os-draft-offer" key={offer.id} data-draft-id={offer.id}>
          <span className="os-draft-offer__text">Unsaved changes to {offer.title} were kept:</span>
          <button
            type="button"
            className="os-btn os-draft-offer__restore"
            onClick={() => void offers.restore(offer.id)}
          >
            Restore
          </button>
          <button
            type="button"
            className="os-btn os-btn--muted os-draft-offer__discard"
            onClick={() => void offers.discard(offer.id)}
          >
            Discard
          </button>
        </div>
      ))}
    </div>
  );
}
