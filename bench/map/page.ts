/// <reference types="vite/client" />
// The map benchmark, run inside the app's own page: 10,000 points drawn by
// the renderer as one circle layer (the location map's dot paint), the same
// points as DOM markers, and an empty animation-frame loop, each panned by a
// fixed step every frame for a fixed time while the frame times are kept.

import { Map as GlMap, Marker, setWorkerUrl, type StyleSpecification } from "maplibre-gl";
import "maplibre-gl/dist/maplibre-gl.css";
import { DOT_PAINT } from "../../records/map/layers.ts";

type Kind = "layer" | "markers" | "raf";

interface Run {
  frames: number;
  fps: number;
  p95: number;
  drawn: number;
  workers: string[];
}

const POINTS = 10_000;
const CENTRE: [number, number] = [-86.8689, 35.9251];
const STEP_PX = 4;

// Which addresses workers start from, to show the renderer's worker comes
// from the packed interface.
const workers: string[] = [];
const NativeWorker = window.Worker;
window.Worker = class extends NativeWorker {
  constructor(url: string | URL, options?: WorkerOptions) {
    workers.push(String(url));
    super(url, options);
  }
};

/** A fixed pseudo-random spread around the centre, so every run draws the same points. */
function points(count = POINTS) {
  let seed = 7;
  const next = () => {
    seed = (seed * 16807) % 2147483647;
    return seed / 2147483647;
  };
  return {
    type: "FeatureCollection" as const,
    features: Array.from({ length: count }, (_, i) => ({
      type: "Feature" as const,
      properties: { doc_id: String(i) },
      geometry: { type: "Point" as const, coordinates: [CENTRE[0] + (next() - 0.5) * 0.8, CENTRE[1] + (next() - 0.5) * 0.5] },
    })),
  };
}

const STYLE: StyleSpecification = {
  version: 8,
  sources: {},
  layers: [{ id: "background", type: "background", paint: { "background-color": "#f2f1ec" } }],
};

const stage = document.createElement("div");
stage.style.cssText = "position:fixed;inset:0;z-index:10000;background:#fff;";
document.body.append(stage);

function frameTimes(durationMs: number, onFrame: () => void): Promise<number[]> {
  return new Promise((done) => {
    const times: number[] = [];
    let start = 0;
    let last = 0;
    const tick = (now: number) => {
      if (start === 0) start = now;
      else times.push(now - last);
      last = now;
      onFrame();
      if (now - start < durationMs) requestAnimationFrame(tick);
      else done(times);
    };
    requestAnimationFrame(tick);
  });
}

function summary(times: number[], drawn: number): Run {
  const total = times.reduce((a, b) => a + b, 0);
  const sorted = [...times].sort((a, b) => a - b);
  return {
    frames: times.length,
    fps: total > 0 ? (times.length * 1000) / total : 0,
    p95: sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))] ?? NaN,
    drawn,
    workers: [...workers],
  };
}

const state: string[] = [];
(window as unknown as { __mapBenchState: string[] }).__mapBenchState = state;
window.addEventListener("error", (e) => state.push(`error: ${String(e.message)}`));
window.addEventListener("unhandledrejection", (e) => state.push(`rejection: ${String(e.reason)}`));

/** A trial's changes: more map options, another number of points. */
interface Trial {
  options?: Record<string, unknown>;
  points?: number;
}

async function run(kind: Kind, workerUrl: string, durationMs: number, trial: Trial = {}): Promise<Run> {
  setWorkerUrl(workerUrl);
  state.push(`run ${kind}`);
  stage.replaceChildren();
  if (kind === "raf") return summary(await frameTimes(durationMs, () => undefined), 0);
  const container = document.createElement("div");
  container.style.cssText = "position:absolute;inset:0;";
  stage.append(container);
  const map = new GlMap({
    container,
    style: STYLE,
    center: CENTRE,
    zoom: 9,
    attributionControl: false,
    ...trial.options,
  });
  try {
    await new Promise<void>((loaded, failed) => {
      map.once("load", () => loaded());
      map.once("error", (e) => failed(new Error(String(e.error))));
    });
    state.push("loaded");
    map.on("error", (e) => state.push(`map error: ${String(e.error)}`));
    const data = points(trial.points);
    if (kind === "layer") {
      map.addSource("bench-src", { type: "geojson", data });
      map.addLayer({ id: "bench-layer", type: "circle", source: "bench-src", paint: DOT_PAINT });
    } else {
      const started = performance.now();
      data.features.forEach((f, i) => {
        new Marker({ scale: 0.4 }).setLngLat(f.geometry.coordinates as [number, number]).addTo(map);
        if (i % 1000 === 999) state.push(`${String(i + 1)} markers at ${(performance.now() - started).toFixed(0)} ms`);
      });
    }
    const idle = new Promise<void>((done) => map.once("idle", () => done()));
    map.triggerRepaint();
    await idle;
    state.push("idle");
    const drawn =
      kind === "layer"
        ? map.queryRenderedFeatures({ layers: ["bench-layer"] }).length
        : container.querySelectorAll(".maplibregl-marker").length;
    let direction = 1;
    let steps = 0;
    const times = await frameTimes(durationMs, () => {
      // Back and forth, so the points stay in view.
      if (++steps % 120 === 0) direction = -direction;
      map.panBy([STEP_PX * direction, 0], { duration: 0 });
    });
    return summary(times, drawn);
  } finally {
    if (kind === "layer") (window as unknown as { __mapBenchKeep?: GlMap }).__mapBenchKeep = map;
    else map.remove();
  }
}

function clear() {
  const kept = (window as unknown as { __mapBenchKeep?: GlMap }).__mapBenchKeep;
  kept?.remove();
  stage.replaceChildren();
}

(window as unknown as { __mapBench: unknown }).__mapBench = { run, clear };
