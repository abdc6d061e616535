// The signed-in session's card drag: the controller of collab/drag over the
// page (the DOM surface), the page's drop targets, the session's open
// workspaces and its drop rules, compiled again whenever the configuration
// brings other `dropRules`.

import { createDomDragSurface } from "../../collab/drag/domSurface.ts";
import type { DropTargetRegistry } from "../../collab/drag/dropTargets.ts";
import { createLotDrag, type LotDragController } from "../../collab/drag/lotDrag.ts";
import { dropRulesCompiler } from "../../records/config/dropRules.ts";
import type { Session } from "../session.ts";

export function createSessionDrag(
  session: Pick<Session, "config" | "registry" | "postFetch">,
  targets: DropTargetRegistry,
): LotDragController {
  const compile = dropRulesCompiler();
  return createLotDrag({
    targets,
    dropRules: () => compile(session.config.getState().dropRules),
    workspaceOf: (documentId) => session.registry.get(documentId),
    postFetch: session.postFetch,
    surface: createDomDragSurface(),
  });
}
