/*
 * The URL handler of the image's built-in resources: "tarvosabuiltin:/name" reads resource name.
 */
package com.orvel.java.net.protocol.rom;

import java.io.IOException;
import java.net.URL;
import java.net.URLConnection;
import java.net.URLStreamHandler;

public class Handler extends URLStreamHandler {

    public static final String PROTOCOL = "tarvosabuiltin";

    @Override
    protected URLConnection openConnection(URL url) throws IOException {
        return new ROMURLConnection(url);
    }
}
