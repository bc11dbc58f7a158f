// Takes the README's picture of the page: the real page in Debian's
// Chromium, level 1 in play after a few steps.
//
// Usage: node screenshot.mjs PAGE_DIR OUT.png
import {launch, open, serve, waitForRow} from './page.mjs';

const [folder, out] = process.argv.slice(2);
if (!folder || !out) {
  console.error('usage: node screenshot.mjs PAGE_DIR OUT.png');
  process.exit(2);
}

const server = await serve(folder);
const browser = await launch();
try {
  const {page} = await open(browser, server.url, {width: 720, height: 480});
  await page.keyboard.press('Space');
  await waitForRow(page, 25, text => text.includes('(Press any key to begin)'), 'level 1');
  await page.keyboard.press('Space');
  await waitForRow(page, 25, text => text.trim() === '', 'play');
  for (const key of ['ArrowLeft', 'ArrowLeft', 'ArrowUp', 'ArrowUp']) {
    await page.keyboard.press(key);
    await new Promise(resolve => setTimeout(resolve, 150));
  }
  // The buttons go once the mouse has rested.
  await page.waitForSelector('#tools.resting');
  await new Promise(resolve => setTimeout(resolve, 100));
  await page.screenshot({path: out});
  console.log(`Wrote ${out}`);
} finally {
  await browser.close();
  server.close();
}
