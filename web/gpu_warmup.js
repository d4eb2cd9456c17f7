// The page's GPU warm-up, in a worker of its own while the game's code is on
// its way: a WebGL context on an OffscreenCanvas draws one blended triangle,
// then goes. A browser readies its side of WebGL (the channel to the GPU
// process, the driver, a software rasteriser's compiled routines) once for
// every context of the page; done here, that wait is off the page's thread,
// and the game's own context is made in a few milliseconds instead of a
// good part of a second. Answers once, whatever happens: the page starts the
// game then.
'use strict';

function warmUp() {
  if (typeof OffscreenCanvas === 'undefined') return;
  const gl = new OffscreenCanvas(16, 16).getContext('webgl', {
    alpha: false,
    depth: false,
    stencil: false,
    antialias: false,
  });
  if (!gl) return;
  const shader = (kind, text) => {
    const made = gl.createShader(kind);
    gl.shaderSource(made, text);
    gl.compileShader(made);
    return made;
  };
  const program = gl.createProgram();
  gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p;void main(){gl_Position=vec4(p,0.0,1.0);}'));
  gl.attachShader(
    program,
    shader(gl.FRAGMENT_SHADER, 'precision mediump float;void main(){gl_FragColor=vec4(1.0,1.0,1.0,0.5);}'),
  );
  gl.linkProgram(program);
  gl.useProgram(program);
  gl.enable(gl.BLEND);
  gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
  gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
  gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, 0, 1]), gl.STATIC_DRAW);
  gl.enableVertexAttribArray(0);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  gl.clear(gl.COLOR_BUFFER_BIT);
  gl.drawArrays(gl.TRIANGLES, 0, 3);
  // Waits for the GPU to have done it all.
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(4));
  const lose = gl.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();
}

try {
  warmUp();
} finally {
  self.postMessage('warm');
}
