// The interface's entry point: applies the stored look before anything is
// drawn, seeds the server addresses and first environment configured by the
// host, moves access tokens an earlier version left in local storage to the
// host, starts tracking files dragged in from the desktop (for the page's
// whole life, the sign-in screen included), then renders.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { SignInProvider } from "../client/auth/SignInProvider.tsx";
import { applyStoredLook } from "../client/boot/look.ts";
import { hostConfig } from "../client/host/index.ts";
import { clientStorage } from "../client/storage/index.ts";
import { installDesktopDrops } from "../collab/drag/desktopDrop.ts";
import { DropTargetsProvider } from "../collab/drag/DragContext.tsx";
import { createDropTargetRegistry } from "../collab/drag/dropTargets.ts";
import { ClientEntry } from "./entry/ClientEntry.tsx";
import { WindowEdges } from "./shell/WindowEdges.tsx";

applyStoredLook(document.documentElement, clientStorage);
clientStorage.seedFromHost(hostConfig());
clientStorage.moveStoredTokens();

// The document windows of every session register here; a file dropped anywhere
// else is refused, so the web view never opens it as a page.
const dropTargets = createDropTargetRegistry();
installDesktopDrops(window, dropTargets);

const mount = document.getElementById("root");
if (!mount) throw new Error("the page has no #root element");

createRoot(mount).render(
  <StrictMode>
    <DropTargetsProvider registry={dropTargets}>
      <SignInProvider>
        <ClientEntry />
        <WindowEdges />
      </SignInProvider>
    </DropTargetsProvider>
  </StrictMode>,
);
