/*
 * The provider of the VM's poll-based selector (SelectSelectorImpl); the channels are the
 * platform's own.
 */
package sun.nio.ch;

import java.io.IOException;
import java.nio.channels.spi.AbstractSelector;

public class SelectSelectorProvider extends SelectorProviderImpl {

    public AbstractSelector openSelector() throws IOException {
        return new SelectSelectorImpl(this);
    }
}
