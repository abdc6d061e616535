// Keeps a map that cannot be drawn (no WebGL, a style that failed to load, a
// renderer error, a chunk that did not load) inside the data column: it shows
// why, and the rest of the signed-in tree keeps working. The overlay bar
// stays, so the lookup's reports and the way back to another view style
// (the stored style would otherwise bring the same failure every time).

import { Component, type ReactNode } from "react";
import { MapOverlayBar } from "./MapOverlayBar.tsx";

export const UNAVAILABLE_PREFIX = "Map unavailable: ";

function reason(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  return String(error);
}

interface State {
  error: unknown;
  failed: boolean;
}

export class MapBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="tile-map tile-map--failed">
        <MapOverlayBar />
        <p className="tile-map__failure" role="alert" data-testid="work-map-unavailable">
          {UNAVAILABLE_PREFIX}
          {reason(this.state.error)}
        </p>
      </div>
    );
  }
}
