// The share tool of the window drawer: pick staff members, add a message and
// send them a link to the record; below a thin rule, who it was sent to and
// when they opened it. The rules live in shareStore.ts.

import { useEffect, useMemo, useSyncExternalStore } from "react";
import { MultiSearchBox } from "../../records/index.ts";
import { longAge } from "../notes/ages.ts";
import { useNow } from "../notes/useNow.ts";
import type { ToolContext, ToolEntry } from "../windows/tools.ts";
import { canSend, createShareStore, type ShareState, type ShareStore } from "./shareStore.ts";
import "./sharing.css";

export function ShareTool({ context }: { context: ToolContext }) {
  const { linksCtx, postFetch } = context;
  // The form lives as long as the record stays the same; a new title only
  // changes what the next link carries.
  const { documentId, entity, documentTitle } = linksCtx;
  const store = useMemo(
    () => createShareStore({ link: { documentId, entity, documentTitle }, postFetch }),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [documentId, entity, postFetch],
  );
  useEffect(() => {
    store.setTitle(documentTitle);
  }, [store, documentTitle]);
  useEffect(() => {
    store.start();
    return () => {
      store.close();
    };
  }, [store]);
  return <ShareForm store={store} postFetch={postFetch} />;
}

export function ShareForm({
  store,
  postFetch,
}: {
  store: ShareStore;
  postFetch: ToolContext["postFetch"];
}) {
  const state = useSyncExternalStore(store.subscribe, store.getState);
  return (
    <div className="share-tool">
      <div className="share-tool__row">
        <div className="share-tool__picks">
          <MultiSearchBox
            request={postFetch}
            entity="staff"
            value={state.picks}
            onChange={store.setPicks}
            displayKey="document_title"
            placeholder="Share with…"
            ariaLabel="Share with"
          />
        </div>
        <button
          type="button"
          className="os-btn share-tool__send"
          disabled={!canSend(state)}
          onClick={() => {
            void store.send();
          }}
        >
          {state.sending ? "Sending…" : "Send"}
        </button>
      </div>
      <input
        className="sw-input share-tool__message"
        placeholder="Message (optional)"
        value={state.message}
        onChange={(event) => {
          store.setMessage(event.target.value);
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            void store.send();
          }
        }}
      />
      <hr className="share-tool__rule" />
      <History history={state.history} />
    </div>
  );
}

function History({ history }: { history: ShareState["history"] }) {
  const now = useNow();
  if (history === null) return <div className="tool-empty">Loading…</div>;
  if (history.length === 0) return <div className="tool-empty">empty</div>;
  return (
    <table className="share-tool__history">
      <thead>
        <tr>
          <th>Sent To</th>
          <th className="share-tool__age">Sent</th>
          <th className="share-tool__age">Opened</th>
          <th>Sent By</th>
        </tr>
      </thead>
      <tbody>
        {history.map((link) => (
          <tr key={link.id} data-link-id={link.id}>
            <td>{link.sentTo}</td>
            <td className="share-tool__age">{longAge(link.createdDate, now)}</td>
            <td className="share-tool__age">{longAge(link.seenDate, now)}</td>
            <td>{link.sentBy}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

export const shareTool: ToolEntry = {
  key: "links",
  side: "left",
  render: (context) => <ShareTool context={context} />,
};
