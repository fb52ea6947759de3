/*
 * A connection to one built-in resource of the image; the URL's path names it.
 */
package com.orvel.java.net.protocol.rom;

import java.io.IOException;
import java.io.InputStream;
import java.net.URL;
import java.net.URLConnection;

public class ROMURLConnection extends URLConnection {

    private ROMInputStream in;

    public ROMURLConnection(URL url) {
        super(url);
    }

    /* The resource's name: the URL's path without its leading '/'. */
    private String resourceName() {
        String path = url.getPath();
        return path.startsWith("/") ? path.substring(1) : path;
    }

    @Override
    public synchronized void connect() throws IOException {
        if (!connected) {
            in = new ROMInputStream(resourceName());
            connected = true;
        }
    }

    @Override
    public synchronized InputStream getInputStream() throws IOException {
        connect();
        return in;
    }

    @Override
    public long getContentLengthLong() {
        try {
            connect();
            return in.available();
        } catch (IOException e) {
            return -1;
        }
    }
}
