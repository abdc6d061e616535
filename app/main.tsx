// The interface's entry point: applies the stored look before anything is
// drawn, seeds the server addresses and first environment configured by the
// host, moves access tokens an earlier version left in local storage to the
// host, then renders.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { SignInProvider } from "../client/auth/SignInProvider.tsx";
import { applyStoredLook } from "../client/boot/look.ts";
import { hostConfig } from "../client/host/index.ts";
import { clientStorage } from "../client/storage/index.ts";
import { ClientEntry } from "./entry/ClientEntry.tsx";
import { WindowEdges } from "./shell/WindowEdges.tsx";

applyStoredLook(document.documentElement, clientStorage);
clientStorage.seedFromHost(hostConfig());
clientStorage.moveStoredTokens();

const mount = document.getElementById("root");
if (!mount) throw new Error("the page has no #root element");

createRoot(mount).render(
  <StrictMode>
    <SignInProvider>
      <ClientEntry />
      <WindowEdges />
    </SignInProvider>
  </StrictMode>,
);
