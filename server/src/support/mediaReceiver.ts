// The agent's media side (werift): answers a client's real offer, connects
// over loopback alone, receives the VP8 video and counts its frames (an RTP
// packet with the marker bit ends a frame).
import { RTCPeerConnection, RTCRtpCodecParameters, type RTCIceCandidate } from "werift";

export interface MediaReceiver {
  /** The answer to send back; gathered already, its candidates loopback only. */
  answer: { type: "answer"; sdp: string };
  /** Adds one of the client's candidates (queued work, in order). */
  addCandidate: (candidate: unknown) => Promise<void>;
  /** Frames received so far. */
  frames: () => number;
  /** RTP packets received so far. */
  packets: () => number;
  /** The ICE connection state, as werift names it. */
  state: () => string;
  close: () => Promise<void>;
}

const LOOPBACK = "127.0.0.1";

/** Whether a candidate line names the loopback address. */
export function isLoopbackCandidate(line: string): boolean {
  return line.replace(/^a=/, "").split(" ")[4] === LOOPBACK;
}

/** `sdp` without candidate lines for addresses other than loopback. */
export function loopbackOnly(sdp: string): string {
  return sdp
    .split("\r\n")
    .filter((line) => !line.startsWith("a=candidate:") || isLoopbackCandidate(line))
    .join("\r\n");
}

/** Answers `offer` and starts receiving. `sendCandidate` gets each loopback candidate found later. */
export async function receiveMedia(
  offer: { type: string; sdp: string },
  sendCandidate: (candidate: {
    candidate: string;
    sdpMid?: string;
    sdpMLineIndex?: number;
  }) => void,
): Promise<MediaReceiver> {
  const pc = new RTCPeerConnection({
    codecs: {
      video: [
        new RTCRtpCodecParameters({ mimeType: "video/VP8", clockRate: 90000, payloadType: 96 }),
      ],
    },
    iceAdditionalHostAddresses: [LOOPBACK],
    iceFilterCandidatePair: (pair) =>
      pair.localCandidate.host === LOOPBACK && pair.remoteCandidate.host === LOOPBACK,
    iceUseIpv6: false,
  });
  let frames = 0;
  let packets = 0;
  let state = "new";
  pc.iceConnectionStateChange.subscribe((next) => {
    state = next;
  });
  pc.onTrack.subscribe((track) => {
    track.onReceiveRtp.subscribe((rtp) => {
      packets += 1;
      if (rtp.header.marker) frames += 1;
    });
  });
  pc.onIceCandidate.subscribe((candidate?: RTCIceCandidate) => {
    if (candidate?.candidate && isLoopbackCandidate(candidate.candidate)) {
      sendCandidate({
        candidate: candidate.candidate,
        ...(candidate.sdpMid == null ? {} : { sdpMid: candidate.sdpMid }),
        ...(candidate.sdpMLineIndex == null ? {} : { sdpMLineIndex: candidate.sdpMLineIndex }),
      });
    }
  });
  await pc.setRemoteDescription({ type: "offer", sdp: offer.sdp });
  await pc.setLocalDescription(await pc.createAnswer());
  const local = pc.localDescription;
  if (!local) throw new Error("werift made no answer");
  // The client's candidates may come before the offer is applied: one queue keeps them after it.
  let queue: Promise<void> = Promise.resolve();
  return {
    answer: { type: "answer", sdp: loopbackOnly(local.sdp) },
    addCandidate: (candidate) => {
      const line = (candidate as { candidate?: unknown } | null)?.candidate;
      if (typeof line !== "string" || line === "" || !isLoopbackCandidate(line)) return queue;
      const { sdpMid, sdpMLineIndex } = candidate as { sdpMid?: string; sdpMLineIndex?: number };
      queue = queue
        .then(() => pc.addIceCandidate({ candidate: line, sdpMid, sdpMLineIndex }))
        .catch(() => undefined);
      return queue;
    },
    frames: () => frames,
    packets: () => packets,
    state: () => state,
    close: () => pc.close(),
  };
}
