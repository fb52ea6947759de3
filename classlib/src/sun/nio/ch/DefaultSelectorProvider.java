/*
 * The default selector provider of this VM: the poll-based SelectSelectorProvider. Another one,
 * such as sun.nio.ch.EPollSelectorProvider, is chosen with the system property
 * java.nio.channels.spi.SelectorProvider.
 */
package sun.nio.ch;

import java.nio.channels.spi.SelectorProvider;

public class DefaultSelectorProvider {

    private DefaultSelectorProvider() {
    }

    public static SelectorProvider create() {
        return new SelectSelectorProvider();
    }
}
